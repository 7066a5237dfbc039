// A page for the page scripts to run in, under Node's test runner: one
// node:vm context whose global is the page's `window`, with hand-written
// stand-ins for what the scripts touch. No npm packages.
//
//   import { createPage } from './support/page.mjs';
//   const page = createPage({ url, config, platform, parent, native, setup });
//   page.load('every_frame', 'event');        // page scripts by name, in order (see scriptSource)
//   page.window.getRootDomain('a.b.co.uk');   // the script's globals, on the page's window
//
// Options (all optional):
//   url        the frame's address (default https://app.example/)
//   config     window.vyreConfig (left undefined when omitted)
//   platform, userAgent, language, userAgentData   navigator values (default a Linux desktop)
//   parent     another page: this one becomes its subframe (top, parent, frames, length)
//   native     true, or a function (cmd, args) => value | Promise: loads the real
//              native_handle.js over a recording IPC stand-in (page.invocations)
//   popups     false: the engine's window.open refuses (returns null)
//   messages   a function (name, text) => reply text | Promise: gives the IPC object its
//              postMessage (a throw or a rejection is "no handler of that name"); the
//              messages are recorded (page.messages)
//   setup      (window, page) => {} runs before any script, to add or replace stand-ins
//
// What the page records (plain host objects, safe for deepStrictEqual):
//   page.logs         console calls: { level, args, text }; page.logText() joins them
//   page.errors       exceptions thrown by event listeners (the engine would report them)
//   page.opened       calls of the engine's window.open: { url, name, features, self, window }
//   page.posted       messages posted to this window: { data (a clone), targetOrigin }
//   page.navigations  { kind: 'href' | 'assign' | 'replace' | 'reload' | 'back' | 'forward' | 'go', url }
//   page.invocations  native commands: { cmd, args (a clone) }
//   page.messages     posted messages: { name, body (the text parsed, or the text itself) }
//   page.commands     document.execCommand calls: { name, value }
//   page.scrolls      window.scrollTo / scrollBy calls: { kind, x, y }
//   page.closed       true once window.close was called
//
// Driving the page:
//   page.element(tag, attrs?, parent?)  a new element, appended to parent (default body)
//   page.link(href, attrs?)             an <a> with that href in the body
//   page.text(content, parent)          a text node
//   page.event(type, init?)             an event as input would make it (bubbles,
//                                       cancelable and trusted unless init says otherwise)
//   page.dispatch(target, event)        capture from the window down, target, bubble up
//   page.click(element, init?)          a trusted primary click; returns the event
//   page.key(type, init?, target?)      a trusted key event on the focused element
//   page.receiveMessage({ data, source, origin? })   a window "message" event
//   page.activate() / page.deactivate()               navigator.userActivation.isActive (a
//                                                     trusted page.click activates it up the tree)
//   page.contentLoaded() / page.finishLoading()        DOMContentLoaded / load
//   page.hide()                                        the window's pagehide
//   page.clock.advance(ms) / page.clock.runAll()       the fake timers; no real time passes
//   page.settle()                                      lets pending promise callbacks run
//   page.detach()                                      removes a subframe from its parent
//
// Selectors (closest, matches, querySelector): lists of compound selectors made
// of a tag, #id, .class, [attr] and [attr="value"]; others throw.
// URL, URLSearchParams, DOMException, AbortController and AbortSignal are
// Node's own WHATWG implementations, the standards the engine follows.

import vm from 'node:vm';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const SCRIPTS_DIR = new URL('../../../src/app/window/scripts/', import.meta.url);

// The scripts the program carries, from the list the build reads: file name
// -> the files under scripts/ that make it, end to end.
const readPageScripts = () => {
  const text = readFileSync(new URL('page_scripts.def', SCRIPTS_DIR), 'utf8').replace(/\/\/[^\n]*/g, '');
  const scripts = new Map();
  for (const [, args] of text.matchAll(/VYRE_PAGE_SCRIPT\(([^)]*)\)/g)) {
    const [, file, parts] = args.split(',').map((arg) => arg.trim());
    scripts.set(file, parts === undefined ? [`${file}.js`] : parts.split(/\s+/).map((part) => `${file}/${part}.js`));
  }
  return scripts;
};
const PAGE_SCRIPTS = readPageScripts();

// A page script's text as the page gets it: its parts joined as the build joins them.
export const scriptSource = (name) => {
  const files = PAGE_SCRIPTS.get(name.replace(/\.js$/, ''));
  if (!files) throw new Error(`fixture: the program carries no page script "${name}"`);
  return files.map((file) => readFileSync(new URL(file, SCRIPTS_DIR), 'utf8')).join('');
};

const clone = (value) => {
  try {
    return structuredClone(value);
  } catch (_) {
    return value;
  }
};

const describe = (value) => {
  if (typeof value === 'string') return value;
  try {
    if (value && typeof value.name === 'string' && typeof value.message === 'string') {
      return `${value.name}: ${value.message}`;
    }
    return String(value);
  } catch (_) {
    return Object.prototype.toString.call(value);
  }
};

// --- events -----------------------------------------------------------------

const EVENT_INIT_KEYS = [
  'key', 'code', 'keyCode', 'repeat', 'button', 'buttons', 'detail', 'ctrlKey', 'metaKey', 'shiftKey',
  'altKey', 'clientX', 'clientY', 'data', 'origin', 'source', 'relatedTarget', 'persisted',
];

export class FakeEvent {
  constructor(type, init = {}) {
    this.type = String(type);
    this.bubbles = Boolean(init.bubbles);
    this.cancelable = Boolean(init.cancelable);
    this.composed = Boolean(init.composed);
    this.defaultPrevented = false;
    this.target = null;
    this.currentTarget = null;
    this.eventPhase = 0;
    this.timeStamp = 0;
    this._isTrusted = false;
    this._stopped = false;
    this._stoppedNow = false;
    this._path = [];
    for (const key of EVENT_INIT_KEYS) {
      if (key in init) this[key] = init[key];
      else if (key.endsWith('Key')) this[key] = false;
    }
  }

  get isTrusted() { return this._isTrusted; }
  preventDefault() { if (this.cancelable) this.defaultPrevented = true; }
  stopPropagation() { this._stopped = true; }
  stopImmediatePropagation() { this._stopped = true; this._stoppedNow = true; }
  composedPath() { return [...this._path]; }
}

export class FakeCustomEvent extends FakeEvent {
  constructor(type, init = {}) {
    super(type, init);
    this.detail = init.detail === undefined ? null : init.detail;
  }
}

class FakeEventTarget {
  constructor(page) {
    this._page = page;
    this._listeners = new Map();
  }

  addEventListener(type, callback, options) {
    if (!callback) return;
    const capture = typeof options === 'boolean' ? options : Boolean(options && options.capture);
    const once = Boolean(options && typeof options === 'object' && options.once);
    const list = this._listeners.get(type) || [];
    if (list.some((l) => l.callback === callback && l.capture === capture)) return;
    list.push({ callback, capture, once });
    this._listeners.set(type, list);
  }

  removeEventListener(type, callback, options) {
    const capture = typeof options === 'boolean' ? options : Boolean(options && options.capture);
    const list = this._listeners.get(type);
    if (!list) return;
    const i = list.findIndex((l) => l.callback === callback && l.capture === capture);
    if (i >= 0) list.splice(i, 1);
  }

  dispatchEvent(event) {
    return this._page.dispatch(this, event, { trusted: false });
  }

  _invoke(event, phase) {
    const list = this._listeners.get(event.type);
    if (!list) return;
    for (const l of [...list]) {
      if (event._stoppedNow) return;
      if (phase === 'capture' && !l.capture) continue;
      if (phase === 'bubble' && l.capture) continue;
      if (l.once) this.removeEventListener(event.type, l.callback, l.capture);
      event.currentTarget = this._page._publicTarget(this);
      try {
        if (typeof l.callback === 'function') l.callback.call(event.currentTarget, event);
        else if (l.callback && typeof l.callback.handleEvent === 'function') l.callback.handleEvent(event);
      } catch (error) {
        this._page.errors.push(error);
      }
    }
  }
}

// --- selectors ----------------------------------------------------------------

const COMPOUND_PART = /^(?:([a-zA-Z][\w-]*|\*)|#([\w-]+)|\.([\w-]+)|\[\s*([\w-]+)\s*(?:=\s*(?:"([^"]*)"|'([^']*)'|([\w-]+))\s*)?\])/;

const parseSelector = (selector) => String(selector).split(',').map((text) => {
  let rest = text.trim();
  const parts = [];
  if (rest === '') throw new SyntaxError(`fixture: empty selector in "${selector}"`);
  while (rest !== '') {
    const m = COMPOUND_PART.exec(rest);
    if (!m) throw new SyntaxError(`fixture: unsupported selector "${selector}"`);
    if (m[1] !== undefined) parts.push((el) => m[1] === '*' || el.localName === m[1].toLowerCase());
    else if (m[2] !== undefined) parts.push((el) => el.getAttribute('id') === m[2]);
    else if (m[3] !== undefined) parts.push((el) => (el.getAttribute('class') || '').split(/\s+/).includes(m[3]));
    else {
      const name = m[4].toLowerCase();
      const value = m[5] ?? m[6] ?? m[7];
      parts.push((el) => el.hasAttribute(name) && (value === undefined || el.getAttribute(name) === value));
    }
    rest = rest.slice(m[0].length);
  }
  return (el) => parts.every((p) => p(el));
});

const matchesSelector = (el, selector) => parseSelector(selector).some((test) => test(el));

// --- nodes ----------------------------------------------------------------------

export class FakeNode extends FakeEventTarget {
  constructor(page, nodeType) {
    super(page);
    this.nodeType = nodeType;
    this.parentNode = null;
    this.childNodes = [];
  }

  get ownerDocument() { return this._page.document; }
  get parentElement() { return this.parentNode && this.parentNode.nodeType === 1 ? this.parentNode : null; }
  get children() { return this.childNodes.filter((n) => n.nodeType === 1); }
  get firstChild() { return this.childNodes[0] || null; }
  get lastChild() { return this.childNodes[this.childNodes.length - 1] || null; }
  get nextSibling() {
    const siblings = this.parentNode ? this.parentNode.childNodes : [];
    return siblings[siblings.indexOf(this) + 1] || null;
  }
  get isConnected() {
    let node = this;
    while (node.parentNode) node = node.parentNode;
    return node === this._page.document;
  }

  get textContent() { return this.childNodes.map((n) => n.textContent).join(''); }
  set textContent(value) {
    for (const child of [...this.childNodes]) this.removeChild(child);
    if (value !== null && value !== undefined && value !== '') this.appendChild(this._page.text(String(value)));
  }

  appendChild(node) {
    if (node.parentNode) node.parentNode.removeChild(node);
    node.parentNode = this;
    this.childNodes.push(node);
    return node;
  }

  append(...nodes) {
    for (const n of nodes) this.appendChild(typeof n === 'string' ? this._page.text(n) : n);
  }

  insertBefore(node, reference) {
    if (!reference) return this.appendChild(node);
    if (node.parentNode) node.parentNode.removeChild(node);
    const i = this.childNodes.indexOf(reference);
    node.parentNode = this;
    this.childNodes.splice(i < 0 ? this.childNodes.length : i, 0, node);
    return node;
  }

  removeChild(node) {
    const i = this.childNodes.indexOf(node);
    if (i < 0) throw new Error('fixture: not a child');
    this.childNodes.splice(i, 1);
    node.parentNode = null;
    return node;
  }

  remove() { if (this.parentNode) this.parentNode.removeChild(this); }

  contains(node) {
    for (let n = node; n; n = n.parentNode) if (n === this) return true;
    return false;
  }

  *_descendants() {
    for (const child of this.childNodes) {
      if (child.nodeType === 1) {
        yield child;
        yield* child._descendants();
      }
    }
  }

  querySelectorAll(selector) {
    const tests = parseSelector(selector);
    return [...this._descendants()].filter((el) => tests.some((t) => t(el)));
  }

  querySelector(selector) { return this.querySelectorAll(selector)[0] || null; }
}

class FakeText extends FakeNode {
  constructor(page, data) {
    super(page, 3);
    this.data = data;
  }
  get textContent() { return this.data; }
  set textContent(value) { this.data = String(value); }
}

const styleDeclaration = () => {
  const values = new Map();
  return new Proxy({
    setProperty: (name, value) => { values.set(name, String(value)); },
    getPropertyValue: (name) => values.get(name) || '',
    removeProperty: (name) => { const old = values.get(name) || ''; values.delete(name); return old; },
  }, {
    get: (target, prop) => (prop in target ? target[prop] : values.get(prop) || ''),
    set: (_, prop, value) => { values.set(prop, String(value)); return true; },
  });
};

export class FakeElement extends FakeNode {
  constructor(page, tagName) {
    super(page, 1);
    this.localName = String(tagName).toLowerCase();
    this.tagName = this.localName.toUpperCase();
    this._attributes = new Map();
    this.style = styleDeclaration();
  }

  get nodeName() { return this.tagName; }
  getAttribute(name) {
    const key = String(name).toLowerCase();
    return this._attributes.has(key) ? this._attributes.get(key) : null;
  }
  setAttribute(name, value) { this._attributes.set(String(name).toLowerCase(), String(value)); }
  hasAttribute(name) { return this._attributes.has(String(name).toLowerCase()); }
  removeAttribute(name) { this._attributes.delete(String(name).toLowerCase()); }
  getAttributeNames() { return [...this._attributes.keys()]; }

  get id() { return this.getAttribute('id') || ''; }
  set id(value) { this.setAttribute('id', value); }
  get className() { return this.getAttribute('class') || ''; }
  set className(value) { this.setAttribute('class', value); }
  get classList() {
    const names = () => this.className.split(/\s+/).filter(Boolean);
    const write = (list) => { this.className = list.join(' '); };
    return {
      contains: (n) => names().includes(n),
      add: (...ns) => write([...new Set([...names(), ...ns])]),
      remove: (...ns) => write(names().filter((n) => !ns.includes(n))),
      toggle: (n, force) => {
        const on = force === undefined ? !names().includes(n) : Boolean(force);
        write(on ? [...new Set([...names(), n])] : names().filter((x) => x !== n));
        return on;
      },
    };
  }

  get isContentEditable() {
    for (let el = this; el && el.nodeType === 1; el = el.parentNode) {
      const value = el.getAttribute('contenteditable');
      if (value === null) continue;
      return value !== 'false';
    }
    return false;
  }

  matches(selector) { return matchesSelector(this, selector); }
  closest(selector) {
    const tests = parseSelector(selector);
    for (let el = this; el && el.nodeType === 1; el = el.parentNode) {
      if (tests.some((t) => t(el))) return el;
    }
    return null;
  }

  click() { this._page.dispatch(this, this._page.event('click', { button: 0 }), { trusted: false }); }
  focus() { this._page.document.activeElement = this; }
  blur() { if (this._page.document.activeElement === this) this._page.document.activeElement = this._page.document.body; }
}

const reflect = (Class, names) => {
  for (const name of names) {
    Object.defineProperty(Class.prototype, name, {
      get() { return this.getAttribute(name.toLowerCase()) || ''; },
      set(value) { this.setAttribute(name.toLowerCase(), value); },
      configurable: true,
    });
  }
};

export class FakeAnchorElement extends FakeElement {
  // Resolved as the engine resolves it; an address that does not parse comes back raw.
  get href() {
    const raw = this.getAttribute('href');
    if (raw === null) return '';
    try {
      return new URL(raw, this._page.document.baseURI).href;
    } catch (_) {
      return raw;
    }
  }
  set href(value) { this.setAttribute('href', value); }
}
reflect(FakeAnchorElement, ['target', 'download', 'rel']);

export class FakeInputElement extends FakeElement {
  constructor(page, tagName) {
    super(page, tagName);
    this.value = '';
    this.disabled = false;
    this.readOnly = false;
    this.selectionStart = null;
    this.selectionEnd = null;
  }
  get type() { return (this.getAttribute('type') || 'text').toLowerCase(); }
  set type(value) { this.setAttribute('type', value); }
  select() { this.selectionStart = 0; this.selectionEnd = String(this.value).length; }
}

export class FakeTextAreaElement extends FakeInputElement {
  get type() { return 'textarea'; }
}

const ELEMENT_CLASSES = { a: FakeAnchorElement, area: FakeAnchorElement, input: FakeInputElement, textarea: FakeTextAreaElement };

class FakeDocument extends FakeNode {
  constructor(page) {
    super(page, 9);
    this.readyState = 'loading';
    this.visibilityState = 'visible';
    this.hidden = false;
    this.title = '';
    this.fullscreenElement = null;
    this.documentElement = this.createElement('html');
    this.head = this.createElement('head');
    this.body = this.createElement('body');
    this.appendChild(this.documentElement);
    this.documentElement.append(this.head, this.body);
    this.activeElement = this.body;
  }

  get ownerDocument() { return null; }
  get defaultView() { return this._page.window; }
  get URL() { return this._page.location.href; }
  get baseURI() {
    const base = this.querySelector('base[href]');
    if (base) {
      try {
        return new URL(base.getAttribute('href'), this._page.location.href).href;
      } catch (_) {
        // An unusable base element leaves the document's address.
      }
    }
    return this._page.location.href;
  }

  createElement(tag) {
    const Class = ELEMENT_CLASSES[String(tag).toLowerCase()] || FakeElement;
    return new Class(this._page, tag);
  }
  createTextNode(data) { return new FakeText(this._page, String(data)); }
  getElementById(id) { return [...this._descendants()].find((el) => el.getAttribute('id') === String(id)) || null; }
  getElementsByTagName(tag) { return this.querySelectorAll(String(tag)); }
  hasFocus() { return true; }
  execCommand(name, _ui, value) {
    this._page.commands.push({ name, value });
    return this._page.execCommandResult;
  }
}

// --- location, history, storage, timers ------------------------------------------

const makeLocation = (page) => {
  const navigate = (kind, value) => {
    const url = new URL(String(value), page._url.href);
    page.navigations.push({ kind, url: url.href });
    page._url = url;
  };
  const location = {
    get href() { return page._url.href; },
    set href(value) { navigate('href', value); },
    get origin() { return page._url.origin; },
    get protocol() { return page._url.protocol; },
    get host() { return page._url.host; },
    get hostname() { return page._url.hostname; },
    get port() { return page._url.port; },
    get pathname() { return page._url.pathname; },
    get search() { return page._url.search; },
    get hash() { return page._url.hash; },
    set hash(value) {
      const url = new URL(page._url.href);
      url.hash = String(value);
      navigate('href', url.href);
    },
    assign: (value) => navigate('assign', value),
    replace: (value) => navigate('replace', value),
    reload: () => page.navigations.push({ kind: 'reload', url: page._url.href }),
    toString: () => page._url.href,
  };
  return location;
};

const makeHistory = (page) => ({
  get length() { return 1; },
  state: null,
  back: () => page.navigations.push({ kind: 'back', url: null }),
  forward: () => page.navigations.push({ kind: 'forward', url: null }),
  go: (delta = 0) => page.navigations.push({ kind: 'go', url: null, delta }),
  pushState: (_state, _title, url) => { if (url !== undefined) page._url = new URL(String(url), page._url.href); },
  replaceState: (_state, _title, url) => { if (url !== undefined) page._url = new URL(String(url), page._url.href); },
});

const makeStorage = () => {
  const items = new Map();
  return {
    get length() { return items.size; },
    key: (i) => [...items.keys()][i] ?? null,
    getItem: (k) => (items.has(String(k)) ? items.get(String(k)) : null),
    setItem: (k, v) => { items.set(String(k), String(v)); },
    removeItem: (k) => { items.delete(String(k)); },
    clear: () => items.clear(),
  };
};

const makeClock = () => {
  let now = 0;
  let nextId = 1;
  const timers = new Map();
  const clock = {
    get now() { return now; },
    set(fn, ms, args, repeat) {
      const id = nextId++;
      const delay = Math.max(0, Number(ms) || 0);
      timers.set(id, { fn, at: now + delay, delay, args, repeat, order: id });
      return id;
    },
    clear(id) { timers.delete(id); },
    get pending() { return timers.size; },
    // Runs the timers due within ms, in time order, as the engine would.
    advance(ms = 0) {
      const end = now + ms;
      for (;;) {
        const due = [...timers.entries()].filter(([, t]) => t.at <= end)
          .sort(([, a], [, b]) => a.at - b.at || a.order - b.order)[0];
        if (!due) break;
        const [id, t] = due;
        now = Math.max(now, t.at);
        if (t.repeat) t.at = now + Math.max(1, t.delay);
        else timers.delete(id);
        if (typeof t.fn === 'function') t.fn(...t.args);
      }
      now = end;
    },
    runAll(limit = 1000) {
      for (let i = 0; i < limit && timers.size > 0; i++) {
        const next = Math.min(...[...timers.values()].map((t) => t.at));
        clock.advance(Math.max(0, next - now));
      }
    },
  };
  return clock;
};

// --- the page -------------------------------------------------------------------------

export function createPage(options = {}) {
  const page = {
    _url: new URL(options.url || 'https://app.example/'),
    logs: [],
    errors: [],
    opened: [],
    posted: [],
    navigations: [],
    invocations: [],
    messages: [],
    commands: [],
    scrolls: [],
    closed: false,
    execCommandResult: true,
    popups: options.popups !== false,
    frames: [],
    parentPage: options.parent || null,
    clock: makeClock(),
  };

  const sandbox = {};
  const context = vm.createContext(sandbox, { name: page._url.href });
  const win = vm.runInContext('globalThis', context);
  page.context = context;
  page.window = win;
  page.location = makeLocation(page);
  page.document = new FakeDocument(page);

  const windowTarget = new FakeEventTarget(page);
  page._windowTarget = windowTarget;
  page._publicTarget = (t) => (t === windowTarget ? win : t);

  const record = (level) => (...args) => {
    page.logs.push({ level, args, text: args.map(describe).join(' ') });
  };
  const consoleStandIn = {
    log: record('log'), info: record('info'), warn: record('warn'), error: record('error'), debug: record('debug'),
  };

  const parentWindow = page.parentPage ? page.parentPage.window : null;
  const navigator = {
    platform: options.platform ?? 'Linux x86_64',
    userAgent: options.userAgent ?? 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)',
    language: options.language ?? 'en-US',
    languages: [options.language ?? 'en-US'],
  };
  if (options.userAgentData) navigator.userAgentData = options.userAgentData;
  // Transient activation, as a user's click gives it; page.activate() / page.deactivate().
  navigator.userActivation = { isActive: false, hasBeenActive: false };
  page.activate = () => Object.assign(navigator.userActivation, { isActive: true, hasBeenActive: true });
  page.deactivate = () => { navigator.userActivation.isActive = false; };

  Object.assign(sandbox, {
    window: win,
    self: win,
    frames: win,
    length: 0,
    top: parentWindow ? parentWindow.top : win,
    parent: parentWindow || win,
    opener: null,
    name: '',
    closed: false,
    document: page.document,
    location: page.location,
    history: makeHistory(page),
    navigator,
    console: consoleStandIn,
    localStorage: makeStorage(),
    sessionStorage: makeStorage(),
    URL,
    URLSearchParams,
    DOMException,
    AbortController,
    AbortSignal,
    Event: FakeEvent,
    CustomEvent: FakeCustomEvent,
    MouseEvent: FakeEvent,
    KeyboardEvent: FakeEvent,
    MessageEvent: FakeEvent,
    Node: FakeNode,
    Element: FakeElement,
    HTMLElement: FakeElement,
    HTMLAnchorElement: FakeAnchorElement,
    HTMLInputElement: FakeInputElement,
    HTMLTextAreaElement: FakeTextAreaElement,
    innerWidth: 1200,
    innerHeight: 800,
    devicePixelRatio: 1,
    setTimeout: (fn, ms, ...args) => page.clock.set(fn, ms, args, false),
    clearTimeout: (id) => page.clock.clear(id),
    setInterval: (fn, ms, ...args) => page.clock.set(fn, ms, args, true),
    clearInterval: (id) => page.clock.clear(id),
    requestAnimationFrame: (fn) => page.clock.set(fn, 16, [0], false),
    cancelAnimationFrame: (id) => page.clock.clear(id),
    queueMicrotask: (fn) => queueMicrotask(fn),
    structuredClone: (value) => structuredClone(value),
    atob: (s) => atob(s),
    btoa: (s) => btoa(s),
    matchMedia: (query) => ({ matches: false, media: String(query), addEventListener() {}, removeEventListener() {} }),
    getComputedStyle: (el) => el.style,
    addEventListener: (...args) => windowTarget.addEventListener(...args),
    removeEventListener: (...args) => windowTarget.removeEventListener(...args),
    dispatchEvent: (event) => page.dispatch(win, event, { trusted: false }),
    // The engine's own window.open: the popup it would make.
    open: function open(url, name, features) {
      const popup = page.popups ? { opener: win, closed: false, name: name ?? '', url } : null;
      page.opened.push({ url, name, features, self: this === win, window: popup });
      return popup;
    },
    close: () => { page.closed = true; },
    focus: () => {},
    blur: () => {},
    print: () => {},
    scrollTo: (x, y) => page.scrolls.push({ kind: 'to', ...(typeof x === 'object' ? x : { x, y }) }),
    scrollBy: (x, y) => page.scrolls.push({ kind: 'by', ...(typeof x === 'object' ? x : { x, y }) }),
    postMessage: (data, targetOrigin) => { page.posted.push({ data: clone(data), targetOrigin }); },
  });

  page.vyreConfigGiven = 'config' in options;
  if (page.vyreConfigGiven) sandbox.vyreConfig = options.config;

  // Capture from the window down to the target's parent, the target, then bubbling up.
  page.dispatch = (target, event, { trusted = true } = {}) => {
    const node = target === win ? windowTarget : target;
    const path = [];
    if (node !== windowTarget) {
      for (let n = node; n; n = n.parentNode) path.push(n);
      if (path[path.length - 1] === page.document) path.push(windowTarget);
    } else {
      path.push(windowTarget);
    }
    event._isTrusted = trusted;
    event.target = page._publicTarget(node);
    event._path = path.map(page._publicTarget);
    event._stopped = false;
    event._stoppedNow = false;
    for (let i = path.length - 1; i > 0 && !event._stopped; i--) {
      event.eventPhase = 1;
      path[i]._invoke(event, 'capture');
    }
    if (!event._stopped) {
      event.eventPhase = 2;
      path[0]._invoke(event, 'capture');
      if (!event._stoppedNow) path[0]._invoke(event, 'bubble');
    }
    if (event.bubbles) {
      for (let i = 1; i < path.length && !event._stopped; i++) {
        event.eventPhase = 3;
        path[i]._invoke(event, 'bubble');
      }
    }
    event.eventPhase = 0;
    event.currentTarget = null;
    return !event.defaultPrevented;
  };

  page.event = (type, init = {}) => {
    const Class = 'detail' in init ? FakeCustomEvent : FakeEvent;
    return new Class(type, { bubbles: true, cancelable: true, ...init });
  };

  page.element = (tag, attrs = {}, parent = page.document.body) => {
    const el = page.document.createElement(tag);
    for (const [name, value] of Object.entries(attrs)) el.setAttribute(name, value);
    if (parent) parent.appendChild(el);
    return el;
  };
  page.link = (href, attrs = {}) => page.element('a', href === null ? attrs : { href, ...attrs });
  page.text = (content, parent = null) => {
    const node = page.document.createTextNode(content);
    if (parent) parent.appendChild(node);
    return node;
  };

  page.click = (target, init = {}) => {
    const event = page.event('click', { button: 0, buttons: 0, detail: 1, ...init });
    // A user's click activates its frame and every frame above it.
    for (let p = page; p; p = p.parentPage) p.activate();
    page.dispatch(target, event);
    return event;
  };
  page.key = (type, init = {}, target = page.document.activeElement || page.document.body) => {
    const event = page.event(type, init);
    page.dispatch(target, event);
    return event;
  };

  page.receiveMessage = ({ data, source = null, origin = '' }) => {
    const event = page.event('message', { bubbles: false, cancelable: false, data, source, origin });
    page.dispatch(win, event);
    return event;
  };

  page.contentLoaded = () => {
    page.document.readyState = 'interactive';
    page.dispatch(page.document, page.event('DOMContentLoaded', { cancelable: false }));
  };
  page.finishLoading = () => {
    if (page.document.readyState === 'loading') page.contentLoaded();
    page.document.readyState = 'complete';
    page.dispatch(win, page.event('load', { bubbles: false, cancelable: false }));
  };

  page.hide = () => page.dispatch(win, page.event('pagehide', { bubbles: false, cancelable: false, persisted: false }));

  page.settle = () => new Promise((resolve) => setImmediate(resolve));

  page.logText = (level) => page.logs.filter((l) => level === undefined || l.level === level)
    .map((l) => l.text).join('\n');

  page.evaluate = (code) => vm.runInContext(code, context);
  page.loadFile = (file) => {
    vm.runInContext(readFileSync(file, 'utf8'), context, { filename: file });
    return page;
  };
  page.load = (...names) => {
    for (const name of names) {
      const filename = fileURLToPath(new URL(`${name.replace(/\.js$/, '')}.js`, SCRIPTS_DIR));
      vm.runInContext(scriptSource(name), context, { filename });
    }
    return page;
  };

  // Frames: the parent lists this window as frames[i], as the engine does.
  if (page.parentPage) {
    const parent = page.parentPage;
    parent.frames.push(page);
    const reindex = () => {
      const pwin = parent.window;
      for (let i = 0; i < Math.max(parent.frames.length + 1, pwin.length + 1); i++) delete pwin[i];
      parent.frames.forEach((f, i) => { pwin[i] = f.window; });
      pwin.length = parent.frames.length;
    };
    reindex();
    page.detach = () => {
      const i = parent.frames.indexOf(page);
      if (i >= 0) parent.frames.splice(i, 1);
      reindex();
      win.parent = null;
      win.top = null;
      win.closed = true;
    };
  } else {
    page.detach = () => { throw new Error('fixture: a top page has no parent to leave'); };
  }

  if (options.native || options.messages) {
    const handler = typeof options.native === 'function' ? options.native : () => undefined;
    const postMessage = (name, text) => {
      let body = text;
      try { body = JSON.parse(text); } catch (_) {}
      page.messages.push({ name, body });
      try {
        return Promise.resolve(options.messages(name, text));
      } catch (error) {
        return Promise.reject(error);
      }
    };
    sandbox.__VYRE_IPC__ = Object.freeze({
      ...(options.messages ? { postMessage } : {}),
      invoke: (cmd, args = {}) => {
        page.invocations.push({ cmd, args: clone(args) });
        try {
          return Promise.resolve(handler(cmd, args));
        } catch (error) {
          return Promise.reject(error);
        }
      },
      metadata: Object.freeze({ currentWindow: Object.freeze({ label: options.label || 'vyre' }) }),
    });
  }

  // As the web process gives every frame: the frame rules, made in this
  // frame at each read.
  Object.defineProperty(win, '__VYRE_FRAME_RULES__', {
    get: () => vm.runInContext(scriptSource('frame_rules'), context, { filename: 'frame_rules' }),
    configurable: true,
  });

  if (typeof options.setup === 'function') options.setup(win, page);
  if (options.native) page.load('native_handle');
  return page;
}
