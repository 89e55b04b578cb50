// Runs in the application's own script world, in every frame. Only this world
// can reach the native handler "ipc"; it passes on what this frame's page
// posts, with the frame's address as this world reads it.
(() => {
  const handler = window.webkit.messageHandlers.ipc;
  window.addEventListener('tolvane:ipc', (event) => {
    event.preventDefault();  // taken: the page's channel does not hold it
    if (typeof event.detail === 'string') handler.postMessage({ body: event.detail, frame: location.href });
  }, true);
  window.dispatchEvent(new Event('tolvane:ipc-ready'));
})();
