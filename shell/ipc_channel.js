// The page's one way to the native side: `ipc.postMessage(text)` hands the
// text to the web view's message handler "ipc".
Object.defineProperty(window, 'ipc', {
  value: Object.freeze({
    postMessage: (message) => window.webkit.messageHandlers.ipc.postMessage(message),
  }),
});
