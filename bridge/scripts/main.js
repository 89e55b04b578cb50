// The page side of the bridge: the call function, the reply functions, event
// dispatch, and the browser functions routed to native modules.
(function () {
  const osName = __TEMPLATE_os_name__;
  const protocolScheme = __TEMPLATE_protocol_scheme__;
  const eventFunctionName = __TEMPLATE_event_function_name__;
  const listenerTableName = __TEMPLATE_listener_table_name__;

  function deepFreeze(object) {
    for (const value of Object.values(object)) {
      if (value && typeof value === 'object') deepFreeze(value);
    }
    return Object.freeze(object);
  }

  // Pattern: how messages travel; read once by the IPC part below.
  Object.defineProperty(window, '__BRIDGE_PATTERN__', {
    value: deepFreeze({ pattern: __TEMPLATE_pattern__ }),
  });

  // IPC.
  const pattern = window.__BRIDGE_PATTERN__.pattern;
  Object.defineProperty(window, '__BRIDGE_IPC__', {
    value: Object.freeze((message) => {
      if (pattern === 'brownfield') window.__BRIDGE_POST_MESSAGE__(message);
    }),
  });

  // Core.
  if (!window.__BRIDGE__) Object.defineProperty(window, '__BRIDGE__', { value: {} });

  // One buffer for every draw: a fresh typed array per call is garbage on
  // every message.
  const drawn = new Uint32Array(1);
  function uid() {
    return window.crypto.getRandomValues(drawn)[0];
  }

  function transformCallback(callback, once) {
    // Random ids collide among thousands of pending calls; a taken one would
    // hand its answer to the wrong call.
    let identifier = uid();
    while (Object.prototype.hasOwnProperty.call(window, `_${identifier}`)) identifier = uid();
    const property = `_${identifier}`;
    Object.defineProperty(window, property, {
      value: (result) => {
        if (once) Reflect.deleteProperty(window, property);
        return callback && callback(result);
      },
      writable: false,
      configurable: true,
    });
    return identifier;
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath);
    return osName === 'windows' || osName === 'android'
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`;
  }

  window.__BRIDGE__.convertFileSrc = convertFileSrc;
  window.__BRIDGE__.transformCallback = transformCallback;

  const waiting = [];
  function whenIpcReady(send) {
    if (window.__BRIDGE_IPC__) return send();
    waiting.push(send);
    if (waiting.length > 1) return;
    const timer = setInterval(() => {
      if (!window.__BRIDGE_IPC__) return;
      clearInterval(timer);
      for (const queued of waiting.splice(0)) queued();
    }, 50);
  }

  window.__BRIDGE_INVOKE__ = function invoke(cmd, args = {}) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((answer) => {
        resolve(answer);
        Reflect.deleteProperty(window, `_${error}`);
      }, true);
      const error = transformCallback((failure) => {
        reject(failure);
        Reflect.deleteProperty(window, `_${callback}`);
      }, true);

      if (typeof cmd === 'string') {
        args.cmd = cmd;
      } else if (cmd !== null && typeof cmd === 'object') {
        args = cmd;
      } else {
        Reflect.deleteProperty(window, `_${callback}`);
        Reflect.deleteProperty(window, `_${error}`);
        reject(new Error('Invalid argument type.'));
        return;
      }
      const message = { ...args, callback, error };
      whenIpcReady(() => window.__BRIDGE_IPC__(message));
    });
  };

  function callModule(module, message) {
    return window.__BRIDGE_INVOKE__('bridge', { __bridgeModule: module, message });
  }

  // Links meant for a new tab open in the user's own applications.
  function openLinks() {
    document.body.addEventListener('click', (event) => {
      let target = event.target;
      while (target != null) {
        if (target.matches && target.matches('a')) {
          const base = document.querySelector('head base');
          if (
            target.href &&
            ['http://', 'https://', 'mailto:', 'tel:'].some((prefix) => target.href.startsWith(prefix)) &&
            (target.target === '_blank' || (!target.target && base && base.target === '_blank'))
          ) {
            callModule('Shell', { cmd: 'open', path: target.href });
            event.preventDefault();
          }
          break;
        }
        target = target.parentElement;
      }
    });
  }
  if (document.readyState === 'complete' || document.readyState === 'interactive') {
    openLinks();
  } else {
    window.addEventListener('DOMContentLoaded', openLinks, true);
  }

  // Drag regions: a press drags the window, a double click toggles maximised.
  const isDragRegion = (target) => target instanceof Element && target.hasAttribute('data-bridge-drag-region');
  const manageWindow = (type) => callModule('Window', { cmd: 'manage', data: { cmd: { type } } });
  let pressX = 0;
  let pressY = 0;
  document.addEventListener('mousedown', (event) => {
    if (!isDragRegion(event.target) || event.button !== 0) return;
    if (event.detail === 2) {
      pressX = event.clientX;
      pressY = event.clientY;
    } else if (event.detail === 1) {
      event.preventDefault();
      event.stopImmediatePropagation();
      manageWindow('startDragging');
    }
  });
  document.addEventListener('mouseup', (event) => {
    if (
      isDragRegion(event.target) &&
      event.button === 0 &&
      event.detail === 2 &&
      event.clientX === pressX &&
      event.clientY === pressY
    ) {
      manageWindow('__toggleMaximize');
    }
  });

  // Notifications go through the Notification module.
  let permissionSettable = false;
  let permissionValue = 'default';
  const notificationCommand = (cmd, extra) => callModule('Notification', { cmd, ...extra });
  function setNotificationPermission(value) {
    permissionSettable = true;
    window.Notification.permission = value;
    permissionSettable = false;
  }
  function requestPermission() {
    return notificationCommand('requestNotificationPermission').then((permission) => {
      setNotificationPermission(permission);
      return permission;
    });
  }
  function sendNotification(options) {
    if (typeof options === 'object') Object.freeze(options);
    return notificationCommand('notification', { options });
  }
  window.Notification = function (title, options) {
    const opts = options || {};
    sendNotification(Object.assign(opts, { title }));
  };
  window.Notification.requestPermission = requestPermission;
  Object.defineProperty(window.Notification, 'permission', {
    enumerable: true,
    get: () => permissionValue,
    set: (value) => {
      if (!permissionSettable) throw new Error('Readonly property');
      permissionValue = value;
    },
  });
  notificationCommand('isNotificationPermissionGranted').then(
    (granted) => {
      if (granted !== null) setNotificationPermission(granted ? 'granted' : 'denied');
    },
    () => {},
  );

  // Dialogs and printing go through their modules too.
  const text = (message) => (message === undefined ? '' : String(message));
  window.alert = function (message) {
    callModule('Dialog', { cmd: 'messageDialog', message: text(message) });
  };
  window.confirm = function (message) {
    return callModule('Dialog', { cmd: 'confirmDialog', message: text(message) });
  };
  if (navigator.userAgent.includes('Mac')) {
    window.print = function () {
      return manageWindow('print');
    };
  }

  // Events: hand each envelope to the matching listeners, newest first.
  Object.defineProperty(window, eventFunctionName, {
    value: (envelope) => {
      const table = window[listenerTableName];
      const listeners = (table && table[envelope.event]) || [];
      for (let i = listeners.length - 1; i >= 0; i--) {
        const listener = listeners[i];
        if (
          listener.windowLabel === null ||
          envelope.windowLabel === null ||
          listener.windowLabel === envelope.windowLabel
        ) {
          envelope.id = listener.id;
          listener.handler(envelope);
        }
      }
    },
  });

  // Announce this document to the native side.
  const announce = () => window.__BRIDGE_INVOKE__('__initialized', { url: window.location.href });
  if (window.ipc) {
    announce();
  } else {
    window.addEventListener('DOMContentLoaded', announce);
  }
})();
