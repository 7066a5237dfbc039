// The main page script of every app window: keys, zoom, clipboard, window
// commands, the drag strip, and the routing of links, popups and downloads.
// Its parts share this one closure: the build joins them, in the order
// page_scripts.def lists them, into the one script the page gets.
(() => {
  'use strict';
  if ('__vyreEventRules' in window) return;

  let isTopWindow = false;
  try {
    isTopWindow = window.top === window.self;
  } catch (_) {
    isTopWindow = false;
  }
  if (!isTopWindow) return;

  // Captured before any page script runs, so that the routers below always
  // reach the engine's own functions.
  const engineOpen = typeof window.open === 'function' ? window.open : null;

  const config = () => {
    const c = window.vyreConfig;
    return c && typeof c === 'object' ? c : {};
  };

  const parseUrl = (text, base) => {
    try {
      return base === undefined ? new URL(text) : new URL(text, base);
    } catch (_) {
      return null;
    }
  };

  const isHttpUrl = (url) => !!url && (url.protocol === 'http:' || url.protocol === 'https:');

  const pageAddress = () => {
    try {
      return String(window.location.href);
    } catch (_) {
      return '';
    }
  };

  const setPageAddress = (url) => {
    try {
      window.location.href = url;
    } catch (error) {
      console.error('[Vyre] Failed to navigate:', error);
    }
  };

  const now = () => Date.now();

  // ---- Native handle ----

  const nativeHandle = () => window.__VYRE_NATIVE__;
  const hasInvoke = () => typeof nativeHandle()?.core?.invoke === 'function';

  // Always a promise: a missing bridge or a synchronous throw rejects it.
  const invoke = (cmd, args) => {
    if (!hasInvoke()) return Promise.reject(new Error('[Vyre] native bridge unavailable'));
    try {
      return Promise.resolve(nativeHandle().core.invoke(cmd, args));
    } catch (error) {
      return Promise.reject(error);
    }
  };

  const ignore = () => {};

  const nativeWindow = () => {
    try {
      return nativeHandle()?.window?.getCurrentWindow?.() ?? null;
    } catch (_) {
      return null;
    }
  };

  const errorText = (error) => {
    if (typeof error === 'string') return error;
    if (error && typeof error.message === 'string') return error.message;
    try {
      return String(error);
    } catch (_) {
      return '';
    }
  };

  // ---- Platform, language and element tests ----

  const getDesktopPlatform = () => {
    const nav = window.navigator;
    if (!nav) return '';
    const candidates = [nav.userAgentData?.platform, nav.platform, nav.userAgent];
    for (const candidate of candidates) {
      if (typeof candidate === 'string' && candidate !== '') return candidate;
    }
    return '';
  };

  const isMac = () => /mac/i.test(getDesktopPlatform());
  const isNonMacDesktop = () => /win|linux/i.test(getDesktopPlatform());

  const hasImmersiveHeader = () =>
    isMac() ? config().hide_title_bar === true : config().hide_window_decorations === true;

  const getUserLanguage = () => {
    const nav = window.navigator;
    const language = nav?.language || nav?.userLanguage;
    return typeof language === 'string' ? language : '';
  };

  const isChineseLanguage = (language) =>
    typeof language === 'string' && (language.startsWith('zh') || /CN|TW|HK/.test(language));

  const tagOf = (element) => (element && typeof element.tagName === 'string' ? element.tagName.toUpperCase() : '');

  const isEditableElement = (element) => {
    const tag = tagOf(element);
    return tag === 'INPUT' || tag === 'TEXTAREA' || element?.isContentEditable === true;
  };

  const NON_TEXT_INPUT_TYPES = new Set([
    'button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit',
  ]);

  const isTextInputElement = (element) => {
    if (tagOf(element) !== 'INPUT') return false;
    const type = String(element.type || 'text').toLowerCase();
    return !NON_TEXT_INPUT_TYPES.has(type);
  };

  const canPasteIntoEditableElement = (element) => {
    const tag = tagOf(element);
    if (tag === 'INPUT') return isTextInputElement(element) && !element.disabled && !element.readOnly;
    if (tag === 'TEXTAREA') return !element.disabled && !element.readOnly;
    return element?.isContentEditable === true;
  };

  const activeElement = () => document.activeElement ?? null;

  const lowerKey = (event) => (typeof event.key === 'string' ? event.key.toLowerCase() : '');

  const ctrlAlone = (e) => !!e.ctrlKey && !e.shiftKey && !e.altKey && !e.metaKey;
  const ctrlShift = (e) => !!e.ctrlKey && !!e.shiftKey && !e.altKey && !e.metaKey;
  const altAlone = (e) => !!e.altKey && !e.ctrlKey && !e.shiftKey && !e.metaKey;

  // ---- Link policy (installed in every frame before this script) ----

  // Taken now, before the page's own code could replace a global. The sign-in
  // tests are read at each use: a site's script may widen or narrow them.
  const policyFunction = (name) => (typeof window[name] === 'function' ? window[name] : null);
  const policyGlobals = Object.freeze({
    normalizePopupUrl: policyFunction('normalizePopupUrl'),
    requestsPopupWindow: policyFunction('requestsPopupWindow'),
    refusesNewWindow: policyFunction('refusesNewWindow'),
    namesFrameBelow: policyFunction('namesFrameBelow'),
    opensSignInPopups: policyFunction('opensSignInPopups'),
    createInternalUrlMatcher: policyFunction('createInternalUrlMatcher'),
    handleProtocolLinkClick: policyFunction('handleProtocolLinkClick'),
  });
  const signInTest = (name, ...args) => {
    try {
      return typeof window[name] === 'function' && window[name](...args) === true;
    } catch (_) {
      return false;
    }
  };

  // Without the policy scripts every test gives its negative answer.
  const policy = {
    normalizePopupUrl: (url) => {
      if (policyGlobals.normalizePopupUrl) return policyGlobals.normalizePopupUrl(url);
      return url === undefined || (typeof url === 'string' && url.trim() === '') ? 'about:blank' : url;
    },
    requestsPopupWindow: (name, specs) => policyGlobals.requestsPopupWindow?.(name, specs) === true,
    // What cannot be judged goes to the engine, which decides natively.
    refusesNewWindow: (url, name, specs) => {
      try {
        return policyGlobals.refusesNewWindow?.(url, name, specs) === true;
      } catch (_) {
        return false;
      }
    },
    namesFrameBelow: (root, name) => policyGlobals.namesFrameBelow?.(root, name) === true,
    opensSignInPopups: () => policyGlobals.opensSignInPopups?.() === true,
    isAuthLink: (url) => signInTest('isAuthLink', url),
    isAuthPopup: (url, name) => signInTest('isAuthPopup', url, name),
  };

  let internalMatcher = null;
  const isInternalUrl = (url) => {
    try {
      if (!internalMatcher) {
        const pattern = config().internal_url_regex;
        internalMatcher = policyGlobals.createInternalUrlMatcher
          ? policyGlobals.createInternalUrlMatcher(typeof pattern === 'string' ? pattern : '')
          : () => false;
      }
      return internalMatcher(String(url), pageAddress()) === true;
    } catch (_) {
      return false;
    }
  };

  // ---- Native navigation ----

  const LOCAL_SITE_BASE = 'vyre://localhost/';

  const homeAddress = () => {
    const c = config();
    if (typeof c.url !== 'string' || c.url === '') return null;
    if (c.url_type !== 'local') return c.url;
    return LOCAL_SITE_BASE + c.url.replace(/%/g, '%25').replace(/#/g, '%23').replace(/\?/g, '%3F');
  };

  const navigateInPage = (action) => {
    try {
      if (action === 'reload') window.location.reload();
      else if (action === 'back') window.history.back();
      else if (action === 'forward') window.history.forward();
      else if (action === 'home') {
        const home = homeAddress();
        if (home) setPageAddress(home);
      }
    } catch (error) {
      console.error('[Vyre] Failed to navigate:', error);
    }
  };

  const nativeNavigate = (action) => {
    if (!hasInvoke()) {
      navigateInPage(action);
      return;
    }
    invoke('webview_navigate', { action }).catch(() => navigateInPage(action));
  };

