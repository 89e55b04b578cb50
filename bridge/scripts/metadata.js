// Which windows this page knows of, and which one it is in.
Object.defineProperty(window, '__BRIDGE_METADATA__', {
  value: {
    __windows: __TEMPLATE_window_labels__.map((label) => ({ label })),
    __currentWindow: { label: __TEMPLATE_current_label__ },
  },
});
