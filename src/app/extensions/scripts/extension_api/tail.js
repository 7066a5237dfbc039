  Object.defineProperty(api.runtime, 'lastError', lastErrorProperty);

  const withCallback = (fn) => (...args) => {
    const callback = typeof args[args.length - 1] === 'function' ? args.pop() : null;
    const promise = Promise.resolve(fn(...args));
    if (!callback) return promise;
    promise.then((value) => callback(value), (error) => {
      withLastError(error && error.message ? error.message : String(error), () => callback());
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
