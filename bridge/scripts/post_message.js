// Writes a message object as JSON text and posts it through `ipc`. Map values
// are written as plain objects, entry by entry.
Object.defineProperty(window, '__BRIDGE_POST_MESSAGE__', {
  value: (message) => {
    const text = JSON.stringify(message, (_key, value) =>
      value instanceof Map ? Object.fromEntries(value) : value);
    window.ipc.postMessage(text);
  },
});
