// The `browser` (promises) and `chrome` (callbacks) objects of an
// extension's scripts: its content scripts, in its own script world, and
// its pages. The web process gives the world `__vyreExtensionPost`, the
// channel to native code, which names the sender itself; `info` is what
// native code knows of the extension, as a JSON literal.
((info) => {
  const post = globalThis.__vyreExtensionPost;
  if (typeof post !== 'function' || globalThis.__vyreExtensionDeliver) return;

  const call = (api, args = {}) => new Promise((resolve, reject) => {
    let text;
    try {
      text = JSON.stringify({api, args});
    } catch (error) {
      reject(new Error(String(error)));
      return;
    }
    post(text, (reply, error) => {
      let answer = null;
      try { answer = typeof reply === 'string' ? JSON.parse(reply) : null; } catch (_) {}
      if (!answer) reject(new Error(String(error || 'No answer from the program')));
      else if (answer.ok) resolve(answer.value);
      else reject(new Error(String(answer.error)));
    });
  });

  const makeEvent = () => {
    const listeners = [];
    return {
      addListener(fn) { if (typeof fn === 'function' && !listeners.includes(fn)) listeners.push(fn); },
      removeListener(fn) { const at = listeners.indexOf(fn); if (at >= 0) listeners.splice(at, 1); },
      hasListener(fn) { return listeners.includes(fn); },
      hasListeners() { return listeners.length > 0; },
      listeners: () => listeners.slice(),
    };
  };
  const events = {
    message: makeEvent(), installed: makeEvent(), changed: makeEvent(),
    local: makeEvent(), sync: makeEvent(),
  };
  const publicEvent = (e) => ({addListener: e.addListener, removeListener: e.removeListener,
                                hasListener: e.hasListener, hasListeners: e.hasListeners});

  // A message to the listeners of this script: the first answer is the
  // reply, by sendResponse (after `true` for a late one) or by a promise.
  const dispatchMessage = (message, sender) => new Promise((resolve) => {
    let done = false;
    let waiting = 0;
    const respond = (value) => {
      if (done) return;
      done = true;
      resolve(JSON.stringify({value: value === undefined ? null : value}));
    };
    const settle = () => { if (!done && waiting === 0) { done = true; resolve(null); } };
    for (const fn of events.message.listeners()) {
      let result;
      try {
        result = fn(message, sender, respond);
      } catch (error) {
        console.error('[Vyre] An extension message listener failed:', error);
        continue;
      }
      if (result === true) waiting++;
      else if (result && typeof result.then === 'function') {
        waiting++;
        result.then(respond, () => { waiting--; settle(); });
      }
    }
    settle();
  });

  const fire = (event, ...args) => {
    for (const fn of event.listeners()) {
      try { fn(...args); } catch (error) { console.error('[Vyre] An extension listener failed:', error); }
    }
  };

  // Native code's events: a JSON text in, a promise of the reply text (or
  // null for none) out.
  Object.defineProperty(globalThis, '__vyreExtensionDeliver', {
    configurable: true,
    value: (text) => {
      let event;
      try { event = JSON.parse(text); } catch (_) { return Promise.resolve(null); }
      if (event.type === 'message') return dispatchMessage(event.message, event.sender);
      if (event.type === 'installed') fire(events.installed, {reason: event.reason === 'update' ? 'update' : 'install'});
      if (event.type === 'storage') {
        fire(events.changed, event.changes, event.area);
        if (events[event.area]) fire(events[event.area], event.changes);
      }
      return Promise.resolve(null);
    },
  });

  const base = info.baseUrl;
  const getURL = (path) => base + String(path ?? '').replace(/^\/+/, '');
  const manifest = info.manifest;
  const deepCopy = (v) => JSON.parse(JSON.stringify(v));

  const storageArea = (area) => ({
    get: (keys = null) => call('storage.get', {area, keys: keys === undefined ? null : keys}),
    set: (items) => call('storage.set', {area, items}),
    remove: (keys) => call('storage.remove', {area, keys}),
    clear: () => call('storage.clear', {area}),
    onChanged: publicEvent(events[area]),
  });

  // Native code filled each message in, with \u0001 and a digit where
  // substitution $1..$9 goes.
  const substitute = (name, substitutions) => {
    const entry = info.messages[String(name).toLowerCase()];
    if (typeof entry !== 'string') return '';
    let subs = substitutions === undefined || substitutions === null ? [] : substitutions;
    if (!Array.isArray(subs)) subs = [subs];
    return entry.replace(/\u0001([1-9])/g, (all, d) => (subs[d - 1] === undefined ? '' : String(subs[d - 1])));
  };

  // Promise-returning namespaces, as the `browser` object has them.
  const api = {
    runtime: {
      id: info.id,
      getURL,
      getManifest: () => deepCopy(manifest),
      sendMessage: (...args) => {
        // (message[, options]) or (this extension's id, message[, options])
        const message = args.length > 1 && args[0] === info.id ? args[1] : args[0];
        return call('runtime.sendMessage', {message: message === undefined ? null : message});
      },
      onMessage: publicEvent(events.message),
      onInstalled: publicEvent(events.installed),
    },
    storage: {local: storageArea('local'), sync: storageArea('sync'), onChanged: publicEvent(events.changed)},
    i18n: {
      getMessage: (name, substitutions) => {
        if (name === '@@extension_id') return info.id;
        if (name === '@@ui_locale') return info.uiLocale;
        return substitute(name, substitutions);
      },
      getUILanguage: () => info.uiLanguage,
    },
    extension: {getURL},
  };
  if (!info.contentScript) {
    api.tabs = {
      query: (queryInfo = {}) => call('tabs.query', {queryInfo}),
      get: (tabId) => call('tabs.get', {tabId}),
      sendMessage: (tabId, message) => call('tabs.sendMessage', {tabId, message: message === undefined ? null : message}),
      create: () => Promise.resolve(undefined),
    };
    api.windows = {
      getAll: () => call('windows.getAll'),
      getCurrent: () => call('windows.getCurrent'),
      get: (windowId) => call('windows.get', {windowId}),
    };
    const granted = new Set([...(manifest.permissions || []), ...(manifest.optional_permissions || []),
                             ...(manifest.host_permissions || [])].filter((p) => typeof p === 'string'));
    api.permissions = {
      contains: () => Promise.resolve(true),
      getAll: () => Promise.resolve({permissions: [...granted].filter((p) => !p.includes('://') && p !== '<all_urls>'),
                                     origins: [...granted].filter((p) => p.includes('://') || p === '<all_urls>')}),
      request: () => Promise.resolve(true),
      remove: () => Promise.resolve(false),
    };
  }

  // The `chrome` object: the same calls, with a callback as the last
  // argument and runtime.lastError set while it runs.
  const chromeRuntime = {};
  const withCallback = (fn) => (...args) => {
    const callback = typeof args[args.length - 1] === 'function' ? args.pop() : null;
    const promise = fn(...args);
    if (!callback) return promise;
    promise.then((value) => callback(value), (error) => {
      chromeRuntime.lastError = {message: error && error.message ? error.message : String(error)};
      try { callback(); } finally { delete chromeRuntime.lastError; }
    });
    return undefined;
  };
  const wrap = (source, target) => {
    for (const [key, value] of Object.entries(source)) {
      if (typeof value === 'function' && !['getURL', 'getManifest', 'getMessage', 'getUILanguage'].includes(key))
        target[key] = withCallback(value);
      else if (value && typeof value === 'object' && !('addListener' in value)) target[key] = wrap(value, {});
      else target[key] = value;
    }
    return target;
  };
  const chrome = {};
  for (const [name, namespace] of Object.entries(api))
    chrome[name] = wrap(namespace, name === 'runtime' ? chromeRuntime : {});
  const browser = api;
  Object.defineProperty(globalThis, 'browser', {value: browser, configurable: true, writable: true});
  Object.defineProperty(globalThis, 'chrome', {value: chrome, configurable: true, writable: true});
})
