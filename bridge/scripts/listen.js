// Adds one page listener; the handler is looked up once, here.
(function () {
  const tableName = __TEMPLATE_listener_table_name__;
  const event = __TEMPLATE_event__;
  if (!(tableName in window)) Object.defineProperty(window, tableName, { value: Object.create(null) });
  const table = window[tableName];
  if (!(event in table)) Object.defineProperty(table, event, { value: [] });
  table[event].push({
    id: __TEMPLATE_id__,
    windowLabel: __TEMPLATE_window_label__,
    handler: window[__TEMPLATE_handler__],
  });
})();
