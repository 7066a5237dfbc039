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
  const publicEvent = (e) => ({addListener: e.addListener, removeListener: e.removeListener,
                                hasListener: e.hasListener, hasListeners: e.hasListeners});

  // Native code's events, by type: each takes the event and gives a promise
  // of the reply text (or null for none). Later parts add theirs.
  const deliverers = {};
  Object.defineProperty(globalThis, '__vyreExtensionDeliver', {
    configurable: true,
    value: (text) => {
      let event;
      try { event = JSON.parse(text); } catch (_) { return Promise.resolve(null); }
      const deliver = event && Object.hasOwn(deliverers, event.type) ? deliverers[event.type] : null;
      const reply = deliver ? deliver(event) : null;
      return Promise.resolve(reply === undefined ? null : reply);
    },
  });

  const fire = (event, ...args) => {
    for (const fn of event.listeners()) {
      try { fn(...args); } catch (error) { console.error('[Vyre] An extension listener failed:', error); }
    }
  };

  // runtime.lastError: set while `fn` runs (a `chrome` callback of a failed
  // call, a port's onDisconnect); one that `fn` never reads goes to the
  // console, as browsers do.
  let lastError;
  let lastErrorRead = false;
  const lastErrorProperty = {
    get() { lastErrorRead = true; return lastError; },
    configurable: true,
  };
  const withLastError = (message, fn) => {
    lastError = {message};
    lastErrorRead = false;
    try {
      fn();
    } finally {
      if (!lastErrorRead) console.error('Unchecked runtime.lastError: ' + message);
      lastError = undefined;
    }
  };

  // Functions that answer at once, which the `chrome` object takes as they
  // are; every other one returns a promise and gets a callback form there.
  const immediate = new WeakSet();
  const now = (fn) => { immediate.add(fn); return fn; };

  const base = info.baseUrl;
  const getURL = now((path) => base + String(path ?? '').replace(/^\/+/, ''));
  const manifest = info.manifest;
  const deepCopy = (v) => JSON.parse(JSON.stringify(v));

  // The namespaces of the `browser` object, with promises; `pages` is true
  // in the extension's own pages, which have more of them than content
  // scripts.
  const api = {};
  const pages = !info.contentScript;
