// A window is gone: drop it from this page's list of windows.
if (window.__BRIDGE_METADATA__) {
  window.__BRIDGE_METADATA__.__windows = window.__BRIDGE_METADATA__.__windows.filter(
    (entry) => entry.label !== __TEMPLATE_label__,
  );
}
