// The page's one way to the native side: `ipc.postMessage(text)`. The text
// goes, as a DOM event, to the application's own script world, the only one
// that can reach the native handler; it adds this frame's address itself, so
// a page can neither skip nor forge it.
(() => {
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const Message = CustomEvent;
  // True when the relay took the message.
  const relay = (message) => !dispatch.call(window, new Message('tolvane:ipc', { detail: message, cancelable: true }));
  // The relay may start after this script: messages wait for it, in order.
  const held = [];
  listen.call(window, 'tolvane:ipc-ready', () => {
    while (held.length > 0 && relay(held[0])) held.shift();
  });
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: (message) => {
        if (held.length > 0 || !relay(message)) held.push(message);
      },
    }),
  });
})();
