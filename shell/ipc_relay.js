// Runs in the application's own script world, in every frame. Only this world
// can reach the native handler "ipc"; it passes on what this frame's page
// posts, with the frame's address as this world reads it.
(() => {
  const handler = window.webkit.messageHandlers.ipc;
  window.addEventListener('tolvane:ipc', (event) => {
    event.preventDefault();  // taken: the page's channel does not hold it
    // One text, the address first: an address never holds a line break, and
    // a single string crosses to the native side cheaper than an object.
    if (typeof event.detail === 'string') handler.postMessage(location.href + '\n' + event.detail);
  }, true);
  window.dispatchEvent(new Event('tolvane:ipc-ready'));
})();
