// The `browser` (promises) and `chrome` (callbacks) objects of an
// extension's scripts: its content scripts, in its own script world, and
// its pages. The web process gives the world `__vyreExtensionPost`, the
// channel to native code, which names the sender itself; `info` is what
// native code knows of the extension, as a JSON literal.
((info) => {
  const post = globalThis.__vyreExtensionPost;
  if (typeof post !== 'function' || globalThis.__vyreExtensionDeliver) return;

  // A note to native code that wants no answer.
  const tell = (api, args) => {
    try { post(JSON.stringify({api, args}), () => {}); } catch (_) {}
  };

  // The engine may lack it; extensions' scripts count on it. Their worlds
  // and pages only: the site's own world keeps what the engine gives.
  if (typeof globalThis.requestIdleCallback !== 'function' && typeof setTimeout === 'function') {
    const idle = new Map();
    let lastId = 0;
    const requestIdleCallback = function requestIdleCallback(callback) {
      if (typeof callback !== 'function') throw new TypeError('requestIdleCallback needs a function');
      const id = ++lastId;
      idle.set(id, setTimeout(() => {
        idle.delete(id);
        const start = Date.now();
        callback({didTimeout: false, timeRemaining: () => Math.max(0, 50 - (Date.now() - start))});
      }, 1));
      return id;
    };
    const cancelIdleCallback = function cancelIdleCallback(id) {
      if (!idle.has(id)) return;
      clearTimeout(idle.get(id));
      idle.delete(id);
    };
    for (const fn of [requestIdleCallback, cancelIdleCallback])
      Object.defineProperty(globalThis, fn.name, {value: fn, configurable: true, writable: true});
  }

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
  // With `receipt`, an unanswered message still tells that it was heard,
  // so that a sender can tell a silent receiver from none.
  const dispatchMessage = (message, sender, receipt) => new Promise((resolve) => {
    let done = false;
    let waiting = 0;
    const heard = events.message.hasListeners();
    const respond = (value) => {
      if (done) return;
      done = true;
      resolve(JSON.stringify({value: value === undefined ? null : value}));
    };
    const settle = () => {
      if (done || waiting > 0) return;
      done = true;
      resolve(receipt && heard ? JSON.stringify({heard: true}) : null);
    };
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
      if (event.type === 'message') return dispatchMessage(event.message, event.sender, event.receipt === true);
      if (event.type === 'installed') fire(events.installed, {reason: event.reason === 'update' ? 'update' : 'install'});
      if (event.type === 'storage') {
        fire(events.changed, event.changes, event.area);
        if (events[event.area]) fire(events[event.area], event.changes);
      }
      return Promise.resolve(null);
    },
  });

  // Functions that answer at once, which the `chrome` object takes as they
  // are; every other one returns a promise and gets a callback form there.
  const immediate = new WeakSet();
  const now = (fn) => { immediate.add(fn); return fn; };

  const base = info.baseUrl;
  const getURL = now((path) => base + String(path ?? '').replace(/^\/+/, ''));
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
      getManifest: now(() => deepCopy(manifest)),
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
      getMessage: now((name, substitutions) => {
        if (name === '@@extension_id') return info.id;
        if (name === '@@ui_locale') return info.uiLocale;
        return substitute(name, substitutions);
      }),
      getUILanguage: now(() => info.uiLanguage),
    },
    extension: {getURL},
  };
  if (!info.contentScript) {
    const platform = info.platform || {};
    api.runtime.getPlatformInfo = () => Promise.resolve({os: platform.os, arch: platform.arch, nacl_arch: platform.nacl_arch});
    api.runtime.openOptionsPage = () => call('runtime.openOptionsPage');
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

  // runtime.lastError: set while a `chrome` callback of a failed call
  // runs; one the callback never reads goes to the console, as browsers do.
  let lastError;
  let lastErrorRead = false;
  const lastErrorProperty = {
    get() { lastErrorRead = true; return lastError; },
    configurable: true,
  };
  Object.defineProperty(api.runtime, 'lastError', lastErrorProperty);

  const withCallback = (fn) => (...args) => {
    const callback = typeof args[args.length - 1] === 'function' ? args.pop() : null;
    const promise = Promise.resolve(fn(...args));
    if (!callback) return promise;
    promise.then((value) => callback(value), (error) => {
      const message = error && error.message ? error.message : String(error);
      lastError = {message};
      lastErrorRead = false;
      try {
        callback();
      } finally {
        if (!lastErrorRead) console.error('Unchecked runtime.lastError: ' + message);
        lastError = undefined;
      }
    });
    return undefined;
  };
  const toCallbacks = (source) => {
    const target = {};
    for (const [key, value] of Object.entries(source)) {
      if (typeof value === 'function' && !immediate.has(value)) target[key] = withCallback(value);
      else if (value && typeof value === 'object' && !('addListener' in value)) target[key] = toCallbacks(value);
      else target[key] = value;
    }
    return target;
  };
  const chrome = {};
  for (const [name, namespace] of Object.entries(api)) chrome[name] = toCallbacks(namespace);
  Object.defineProperty(chrome.runtime, 'lastError', lastErrorProperty);

  // A name the program lacks reads as undefined, so that feature tests take
  // their other path, and is reported once, so that it shows in the log.
  const reported = new Set();
  const notProbes = new Set(['then', 'toJSON']);
  const watched = (target, path) => {
    for (const [key, value] of Object.entries(target))
      if (value && typeof value === 'object' && Object.getPrototypeOf(value) === Object.prototype)
        target[key] = watched(value, path + key + '.');
    return new Proxy(target, {
      get(object, key, receiver) {
        if (typeof key === 'string' && !(key in object) && !notProbes.has(key) && !reported.has(path + key)) {
          reported.add(path + key);
          tell('runtime.missing', {name: path + key});
        }
        return Reflect.get(object, key, receiver);
      },
    });
  };

  // What an extension page writes on its console, and what it throws,
  // reaches the program's log.
  if (!info.contentScript && typeof console === 'object' && console) {
    const page = globalThis.location ? String(globalThis.location.pathname) : '';
    const shown = (value) => {
      if (typeof value === 'string') return value;
      if (Object.prototype.toString.call(value) === '[object Error]')
        return String(value) + (value.stack ? ' @ ' + String(value.stack).split('\n')[0] : '');
      try {
        const text = JSON.stringify(value);
        if (text !== undefined) return text;
      } catch (_) {}
      return String(value);
    };
    const forward = (level, values) => tell('console', {level, page, text: values.map(shown).join(' ')});
    const original = console;
    const forwarding = Object.create(original);
    // The rest as they are, called on the engine's own console.
    for (let o = original; o && o !== Object.prototype; o = Object.getPrototypeOf(o))
      for (const key of Object.getOwnPropertyNames(o))
        if (!(key in Object.prototype) && typeof original[key] === 'function' && !Object.hasOwn(forwarding, key))
          forwarding[key] = original[key].bind(original);
    for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
      if (typeof original[level] !== 'function') continue;
      forwarding[level] = (...values) => {
        original[level](...values);
        forward(level, values);
      };
    }
    Object.defineProperty(globalThis, 'console', {value: forwarding, configurable: true, writable: true});
    if (typeof globalThis.addEventListener === 'function') {
      globalThis.addEventListener('error', (e) => forward('error', ['Uncaught', e.error !== undefined ? e.error : e.message]));
      globalThis.addEventListener('unhandledrejection', (e) => forward('error', ['Uncaught (in promise)', e.reason]));
    }
  }

  const browser = watched(api, '');
  Object.defineProperty(globalThis, 'browser', {value: browser, configurable: true, writable: true});
  Object.defineProperty(globalThis, 'chrome', {value: watched(chrome, ''), configurable: true, writable: true});
})
