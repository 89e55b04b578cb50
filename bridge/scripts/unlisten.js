// Removes the first page listener with this id, if the page has it.
(function () {
  const table = window[__TEMPLATE_listener_table_name__];
  const listeners = table && table[__TEMPLATE_event__];
  if (!listeners) return;
  const index = listeners.findIndex((listener) => listener.id === __TEMPLATE_id__);
  if (index > -1) listeners.splice(index, 1);
})();
