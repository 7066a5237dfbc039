// The main page script of every app window: keys, zoom, clipboard, window
// commands, the drag strip, and the routing of links, popups and downloads.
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

  // ---- Zoom ----

  const ZOOM_KEY = 'htmlZoom';
  const ZOOM_STEP = 10;
  const ZOOM_MIN = 30;
  const ZOOM_MAX = 200;

  const zoomPercent = (zoom) => {
    let value;
    try {
      value = Number.parseFloat(String(zoom));
    } catch (_) {
      value = NaN;
    }
    return Number.isFinite(value) ? value : 100;
  };

  const readStoredZoom = () => {
    try {
      const stored = window.localStorage.getItem(ZOOM_KEY);
      return typeof stored === 'string' && stored !== '' ? stored : null;
    } catch (_) {
      return null;
    }
  };

  const setZoom = (zoom) => {
    const percent = zoomPercent(zoom);
    invoke('set_zoom', { percent }).catch(ignore);
    try {
      window.localStorage.setItem(ZOOM_KEY, `${percent}%`);
    } catch (_) {
      // The zoom still applies; it is only not remembered.
    }
  };

  const clampZoom = (percent) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, percent));

  // The base is brought into range first: a stored zoom outside it (set
  // through setZoom) would otherwise need several presses to show a change.
  const steppedZoom = (delta) => clampZoom(clampZoom(zoomPercent(readStoredZoom() ?? '100%')) + delta);

  const zoomIn = () => setZoom(steppedZoom(ZOOM_STEP));
  const zoomOut = () => setZoom(steppedZoom(-ZOOM_STEP));

  const applyDefaultZoom = () => {
    try {
      const stored = readStoredZoom();
      if (stored !== null) {
        setZoom(stored);
        return;
      }
      const configured = config().zoom;
      if (configured !== undefined && configured !== null && Number(configured) !== 0 && Number(configured) !== 100) {
        setZoom(`${configured}%`);
      }
    } catch (error) {
      console.error('[Vyre] Failed to apply the page zoom:', error);
    }
  };

  // ---- Clipboard ----

  const execCommand = (name, value) => {
    try {
      return document.execCommand(name, false, value) === true;
    } catch (_) {
      return false;
    }
  };

  const copyThroughSelection = (text) => {
    const body = document.body;
    if (!body) return;
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    for (const [name, value] of [['position', 'fixed'], ['top', '0'], ['left', '0'], ['opacity', '0']]) {
      area.style.setProperty(name, value);
    }
    body.appendChild(area);
    try {
      area.select();
      execCommand('copy');
    } finally {
      area.remove();
    }
  };

  const copyText = (text) => {
    const clipboard = window.navigator?.clipboard;
    const fallback = () => {
      try {
        copyThroughSelection(text);
      } catch (error) {
        console.error('[Vyre] Failed to copy:', error);
      }
    };
    if (!clipboard || typeof clipboard.writeText !== 'function') {
      fallback();
      return;
    }
    try {
      Promise.resolve(clipboard.writeText(text)).catch(fallback);
    } catch (_) {
      fallback();
    }
  };

  const readClipboardText = () => {
    const clipboard = window.navigator?.clipboard;
    if (!clipboard || typeof clipboard.readText !== 'function') return Promise.reject(new Error('no clipboard reader'));
    try {
      return Promise.resolve(clipboard.readText());
    } catch (error) {
      return Promise.reject(error);
    }
  };

  const insertTextIntoEditableElement = (element, text) => {
    if (typeof text !== 'string' || text === '') return;
    if (execCommand('insertText', text)) return;
    const rangeCapable =
      (isTextInputElement(element) || tagOf(element) === 'TEXTAREA') && typeof element.setRangeText === 'function';
    if (!rangeCapable) return;
    try {
      const length = String(element.value ?? '').length;
      const start = element.selectionStart ?? element.selectionEnd ?? length;
      const end = element.selectionEnd ?? start;
      element.setRangeText(text, start, end, 'end');
      element.dispatchEvent(new Event('input', { bubbles: true }));
    } catch (error) {
      console.error('[Vyre] Failed to insert text:', error);
    }
  };

  const PASTE_FALLBACK_MS = 5000;
  const PLAIN_PASTE_MS = 100;
  let pasteAsPlainText = false;
  let plainPasteTimer = null;
  // { element, armedAt, keyEvent }: the key-down that armed it, so that a key
  // the page took over is never pasted a second time.
  let pasteFallback = null;

  const triggerPasteAsPlainText = () => {
    pasteAsPlainText = true;
    if (plainPasteTimer !== null) clearTimeout(plainPasteTimer);
    plainPasteTimer = setTimeout(() => {
      pasteAsPlainText = false;
      plainPasteTimer = null;
    }, PLAIN_PASTE_MS);
    if (execCommand('paste')) return;
    // An engine that refuses script pastes sends no paste event: read the
    // text ourselves.
    const target = activeElement();
    if (!canPasteIntoEditableElement(target)) return;
    readClipboardText()
      .then((text) => {
        if (activeElement() === target) insertTextIntoEditableElement(target, text);
      })
      .catch(ignore);
  };

  const handlePaste = (event) => {
    pasteFallback = null;
    // A paste that an earlier listener already took is the page's own.
    if (!pasteAsPlainText || event.defaultPrevented) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    let text = '';
    try {
      text = event.clipboardData?.getData('text/plain') ?? '';
    } catch (_) {
      text = '';
    }
    insertTextIntoEditableElement(activeElement(), text);
  };

  const hasSelectedText = () => {
    try {
      return String(window.getSelection?.() ?? '') !== '';
    } catch (_) {
      return false;
    }
  };

  const selectEditableContents = (element) => {
    if (typeof element.select === 'function') {
      element.select();
      return true;
    }
    if (element.isContentEditable !== true) return false;
    const selection = window.getSelection?.();
    if (!selection || typeof document.createRange !== 'function') return false;
    const range = document.createRange();
    range.selectNodeContents(element);
    selection.removeAllRanges();
    selection.addRange(range);
    return true;
  };

  const armPasteFallback = (element, event) => {
    if (!event.repeat) {
      pasteFallback = { element, armedAt: now(), keyEvent: event };
    } else if (pasteFallback && pasteFallback.element === element) {
      pasteFallback.armedAt = now();
      pasteFallback.keyEvent = event;
    }
  };

  const handleClipboardShortcut = (event) => {
    if (!isNonMacDesktop() || !event.isTrusted || !ctrlAlone(event)) return;
    const element = activeElement();
    switch (lowerKey(event)) {
      case 'c':
        // Where the command is refused the engine's own copy still runs.
        if ((isEditableElement(element) || hasSelectedText()) && execCommand('copy')) event.preventDefault();
        break;
      case 'x':
        if (isEditableElement(element) && execCommand('cut')) event.preventDefault();
        break;
      case 'v':
        // The engine's own paste runs: it keeps images, files and rich text.
        if (canPasteIntoEditableElement(element)) armPasteFallback(element, event);
        break;
      case 'a':
        if (isEditableElement(element) && selectEditableContents(element)) event.preventDefault();
        break;
      default:
        break;
    }
  };

  const handlePasteFallbackKeyUp = (event) => {
    if (!isNonMacDesktop() || !event.isTrusted || lowerKey(event) !== 'v') return;
    const armed = pasteFallback;
    pasteFallback = null;
    if (!armed) return;
    if (armed.keyEvent?.defaultPrevented) return;
    if (now() - armed.armedAt > PASTE_FALLBACK_MS) return;
    if (activeElement() !== armed.element || !canPasteIntoEditableElement(armed.element)) return;
    readClipboardText()
      .then((text) => insertTextIntoEditableElement(armed.element, text))
      .catch(ignore);
  };

  // ---- Window commands ----

  const closeWindow = () => {
    const win = nativeWindow();
    if (!win || typeof win.close !== 'function') return;
    Promise.resolve()
      .then(() => win.close())
      .catch((error) => console.error('[Vyre] Failed to close the window:', error));
  };

  const toggleFullscreen = async () => {
    try {
      const win = nativeWindow();
      if (!win) throw new Error('native window unavailable');
      const isFullscreen = await win.isFullscreen();
      const element = document.fullscreenElement ?? document.webkitFullscreenElement ?? null;
      const exit = document.exitFullscreen ?? document.webkitExitFullscreen;
      if (element && typeof exit === 'function') {
        await exit.call(document);
        return;
      }
      await win.setFullscreen(!isFullscreen);
    } catch (error) {
      console.error('[Vyre] Failed to toggle native fullscreen:', error);
    }
  };

  const OPEN_URL_PROMPT_ZH = '输入要打开的网址（支持 http:// 或 https:// 链接）：';
  const OPEN_URL_PROMPT_EN = 'Enter an http:// or https:// URL to open in this window:';

  // The answer to the open-address prompt: an http(s) address, or null.
  const parseOpenUrlInput = (input) => {
    if (typeof input !== 'string') return null;
    const text = input.trim();
    if (text === '' || /\s/.test(text)) return null;
    if (text.includes('://')) {
      const url = parseUrl(text);
      return isHttpUrl(url) && url.hostname !== '' ? url.href : null;
    }
    const authority = text.split(/[/?#]/, 1)[0];
    if (!authority.startsWith('[') && authority.includes(':')) {
      if (!/^[0-9]+$/.test(authority.slice(authority.indexOf(':') + 1))) return null;
    }
    const url = parseUrl(`https://${text}`);
    if (!url) return null;
    const host = url.hostname.toLowerCase();
    return host === 'localhost' || host.includes('.') || host.startsWith('[') ? url.href : null;
  };

  const promptOpenUrl = () => {
    const message = isChineseLanguage(getUserLanguage()) ? OPEN_URL_PROMPT_ZH : OPEN_URL_PROMPT_EN;
    let answer = null;
    try {
      answer = window.prompt(message, '');
    } catch (_) {
      return;
    }
    const url = parseOpenUrlInput(answer);
    if (url) setPageAddress(url);
  };

  const scrollToTop = () => window.scrollTo(0, 0);
  const scrollToBottom = () => window.scrollTo(0, document.body?.scrollHeight ?? 0);

  const shortcuts = {
    '[': () => nativeNavigate('back'),
    ']': () => nativeNavigate('forward'),
    '-': () => zoomOut(),
    '=': () => zoomIn(),
    '+': () => zoomIn(),
    0: () => setZoom('100%'),
    r: () => nativeNavigate('reload'),
    ArrowUp: scrollToTop,
    ArrowDown: scrollToBottom,
  };

  const windowShortcuts = {
    w: closeWindow,
    q: () => invoke('quit_app').catch(ignore),
    l: () => copyText(pageAddress()),
  };

  const shiftShortcuts = {
    h: () => nativeNavigate('home'),
    l: promptOpenUrl,
  };

  const altShortcuts = {
    ArrowLeft: () => nativeNavigate('back'),
    ArrowRight: () => nativeNavigate('forward'),
  };

  const own = (table, key) => (Object.prototype.hasOwnProperty.call(table, key) ? table[key] : null);

  const handleWebShortcut = (event) => {
    if (event.defaultPrevented || event.altKey) return;
    const key = event.key;
    if (event.shiftKey && key !== '+') return;
    const scrollOrHistory = key === 'ArrowUp' || key === 'ArrowDown' || key === '[' || key === ']';
    if (scrollOrHistory && isEditableElement(activeElement())) return;
    if (isNonMacDesktop()) {
      if (!event.ctrlKey || event.metaKey) return;
      const action = own(shortcuts, key);
      if (!action) return;
      event.preventDefault();
      action();
      return;
    }
    if (isMac() && event.metaKey && !event.ctrlKey && (key === 'ArrowUp' || key === 'ArrowDown')) {
      event.preventDefault();
      shortcuts[key]();
    }
  };

  const handleWindowShortcut = (event) => {
    if (!isNonMacDesktop() || event.defaultPrevented || event.repeat) return;
    let action = null;
    if (ctrlAlone(event)) action = own(windowShortcuts, lowerKey(event));
    else if (ctrlShift(event)) action = config().page_popup === true ? null : own(shiftShortcuts, lowerKey(event));
    else if (altAlone(event)) action = own(altShortcuts, event.key);
    if (!action) return;
    event.preventDefault();
    action();
  };

  const handleWindowFullscreenShortcut = (event) => {
    if (!isNonMacDesktop() || !event.isTrusted || event.repeat || event.key !== 'F11') return;
    event.preventDefault();
    event.stopImmediatePropagation();
    toggleFullscreen();
  };

  // An Enter or a key that an input method consumes confirms a candidate; the
  // page must not take it for a submit. The input method still gets it.
  const handleInputMethodKey = (event) => {
    if ((event.key === 'Enter' && event.keyCode === 229) || event.key === 'Process') event.stopImmediatePropagation();
  };

  // ---- Close delay and drag strip ----

  const WINDOW_CLOSE_DELAY_MS = 150;

  // A popup that closes itself right after answering its opener must not be
  // torn down while one of its native requests is still out.
  const deferWindowClose = () => {
    const previousClose = window.close;
    if (typeof previousClose !== 'function') return;
    let closePending = false;
    window.close = function close() {
      if (closePending) return;
      closePending = true;
      setTimeout(() => previousClose.call(window), WINDOW_CLOSE_DELAY_MS);
    };
  };

  const startDragging = () => {
    const win = nativeWindow();
    if (!win || typeof win.startDragging !== 'function') return;
    Promise.resolve()
      .then(() => win.startDragging())
      .catch(ignore);
  };

  const setUpDragStrip = () => {
    let strip = document.getElementById('vyre-top-dom');
    if (!strip && hasImmersiveHeader() && document.body) {
      strip = document.createElement('div');
      strip.id = 'vyre-top-dom';
      document.body.appendChild(strip);
    }
    if (!strip) return;
    strip.addEventListener('touchstart', startDragging);
    strip.addEventListener('mousedown', (event) => {
      event.preventDefault();
      if (event.buttons === 1 && event.detail !== 2) startDragging();
    });
    strip.addEventListener('dblclick', () => {
      if (isMac()) invoke('titlebar_double_click').catch(ignore);
      else toggleFullscreen();
    });
  };

  // ---- Downloads and file names ----

  const DOWNLOADABLE_FILE_EXTENSIONS = new Set([
    // documents
    'pdf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'txt', 'rtf', 'odt', 'ods', 'odp', 'pages', 'numbers',
    'key', 'epub', 'mobi',
    // archives and installers
    'zip', 'rar', '7z', 'tar', 'gz', 'gzip', 'bz2', 'xz', 'lzma', 'deb', 'rpm', 'pkg', 'msi', 'exe', 'dmg', 'apk',
    'ipa',
    // data
    'csv', 'sql', 'db', 'sqlite',
    // scripts
    'sh', 'bat', 'ps1',
    // fonts
    'ttf', 'otf', 'woff', 'woff2', 'eot',
    // design
    'ai', 'psd', 'sketch', 'fig', 'xd',
    // system
    'iso', 'img', 'bin', 'torrent', 'jar', 'war', 'indd', 'fla', 'swf', 'raw',
  ]);

  const PREVIEWABLE_MEDIA_EXTENSIONS = new Set([
    'png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'tiff', 'tif', 'avif', 'heic', 'heif',
    'mp4', 'webm', 'mov', 'm4v', 'mkv', 'avi', 'ogv', 'mp3', 'wav', 'ogg', 'flac', 'aac', 'm4a',
  ]);

  // Words such as assets, files or download in a path are no sign of a download.
  const DOWNLOAD_PATH_PATTERNS = [];

  const DATA_URL_EXTENSIONS = {
    pdf: 'pdf', zip: 'zip', csv: 'csv', json: 'json', plain: 'txt', xml: 'xml', html: 'html',
  };

  const addressText = (url) => {
    try {
      return typeof url === 'string' ? url : String(url);
    } catch (_) {
      return '';
    }
  };

  const isSpecialDownload = (url) => {
    const text = addressText(url);
    return text.startsWith('blob') || text.startsWith('data');
  };

  const shouldBypassVyreLinkHandling = (raw) => {
    if (typeof raw !== 'string') return false;
    const text = raw.trim().toLowerCase();
    return text.startsWith('javascript:') || text.startsWith('#');
  };

  const urlExtension = (url) => {
    const path = url.pathname.toLowerCase();
    const dot = path.lastIndexOf('.');
    return dot < 0 ? '' : path.slice(dot + 1);
  };

  const isPreviewableMedia = (address) => {
    const url = parseUrl(addressText(address));
    return !!url && PREVIEWABLE_MEDIA_EXTENSIONS.has(urlExtension(url));
  };

  const isDownloadableFile = (address) => {
    const url = parseUrl(addressText(address));
    if (!url) return false;
    const extension = urlExtension(url);
    if (PREVIEWABLE_MEDIA_EXTENSIONS.has(extension)) return false;
    if (url.searchParams.has('download') || url.searchParams.has('attachment')) return true;
    if (DOWNLOADABLE_FILE_EXTENSIONS.has(extension)) return true;
    const path = url.pathname.toLowerCase();
    return DOWNLOAD_PATH_PATTERNS.some((fragment) => path.includes(fragment));
  };

  const hasDownloadName = (download) => typeof download === 'string' && download !== '';

  const isDownloadRequired = (address, download) => hasDownloadName(download) || isDownloadableFile(address);

  const fileTimestamp = () => new Date().toISOString().replace(/[:.]/g, '-');

  const UNSAFE_NAME_CHARACTERS = /[\\/:*?"<>|\p{Cc}\p{Cf}]/u;

  const dataUrlFilename = (text, stamp) => {
    const mediaType = text.slice(5).split(/[;,]/, 1)[0].toLowerCase();
    const slash = mediaType.indexOf('/');
    const subtype = slash < 0 ? '' : mediaType.slice(slash + 1).split('+', 1)[0];
    if (mediaType.startsWith('image/')) {
      const extension = subtype === '' ? 'png' : subtype === 'jpeg' ? 'jpg' : subtype;
      return `image-${stamp}.${extension}`;
    }
    const known = Object.prototype.hasOwnProperty.call(DATA_URL_EXTENSIONS, subtype);
    const mapped = known ? DATA_URL_EXTENSIONS[subtype] : null;
    return mapped ? `download-${stamp}.${mapped}` : `download-${stamp}`;
  };

  const getFilenameFromUrl = (address) => {
    const stamp = fileTimestamp();
    const text = addressText(address);
    if (text.slice(0, 5).toLowerCase() === 'data:') return dataUrlFilename(text, stamp);
    const url = parseUrl(text);
    if (!url) return `download-${stamp}`;
    const segments = url.pathname.split('/');
    const segment = segments[segments.length - 1];
    let decoded = null;
    try {
      decoded = decodeURIComponent(segment);
    } catch (_) {
      decoded = null;
    }
    let name = (decoded !== null && !UNSAFE_NAME_CHARACTERS.test(decoded) ? decoded : segment).trim();
    if (name === '.' || name === '..') name = '';
    return name === '' ? `download-${stamp}` : name;
  };

  // ---- External links and downloads ----

  const handleExternalLink = (url) => {
    if (isSpecialDownload(url)) {
      console.warn('[Vyre] Cannot open special URL with shell:', url);
      return;
    }
    invoke('plugin:opener|open_url', { url }).catch((error) =>
      console.error('[Vyre] Failed to open URL with opener:', url, error),
    );
  };

  // The hidden links this script clicks itself; the click router lets them be.
  const nativeDownloadAnchors = new WeakSet();

  const triggerNativeDownload = (url, filename) => {
    const body = document.body;
    if (!body) return;
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.setAttribute('download', typeof filename === 'string' ? filename : '');
    anchor.style.setProperty('display', 'none');
    nativeDownloadAnchors.add(anchor);
    body.appendChild(anchor);
    try {
      anchor.click();
    } finally {
      anchor.remove();
    }
  };

  const COMMAND_NOT_ALLOWED = /^(?:Command )?download_file not allowed\b/;

  const hasPageOrigin = (address) => {
    const url = parseUrl(addressText(address));
    const page = parseUrl(pageAddress());
    return !!url && !!page && url.origin !== 'null' && url.origin === page.origin;
  };

  const downloadFile = (url, filename) => {
    if (window.vyreNativeDownloads === true && (isSpecialDownload(url) || hasPageOrigin(url))) {
      triggerNativeDownload(url, filename);
      return;
    }
    const params = {
      url,
      filename,
      language: getUserLanguage(),
      user_agent: String(window.navigator?.userAgent ?? ''),
      page_url: pageAddress(),
    };
    invoke('download_file', { params }).catch((error) => {
      if (COMMAND_NOT_ALLOWED.test(errorText(error))) {
        triggerNativeDownload(url, filename);
        return;
      }
      console.error('[Vyre] Failed to download file:', filename, error);
      const chinese = isChineseLanguage(getUserLanguage());
      console.error(chinese ? `[Vyre] 下载失败: ${filename}` : `[Vyre] Download failed: ${filename}`);
    });
  };

  // ---- Link routing ----

  const AUTH_POPUP_FEATURES = 'width=1200,height=800,scrollbars=yes,resizable=yes';
  const APPLE_ID_HOST = 'appleid.apple.com';

  const opensInBrowser = (event) => (isMac() ? !!event.metaKey : !!event.ctrlKey);

  const isProtocolLink = (href) => /^(mailto|tel):/i.test(href);

  // A link click reduced to plain data: `href` is the resolved address ("" when
  // none), `rawHref` the attribute (null when absent), `download` the download
  // attribute (null when absent).
  const qualifiesForBrowser = (link) =>
    link.href !== '' &&
    typeof link.rawHref === 'string' &&
    !hasDownloadName(link.download) &&
    !shouldBypassVyreLinkHandling(link.rawHref) &&
    isHttpUrl(parseUrl(link.href));

  // Decides what a click on a link does. Actions: "stay" (the engine goes on),
  // "external", "navigate", "sign-in", "keep-in-app", "hold" and "download".
  const classifyLinkClick = (link) => {
    const c = config();
    const target = String(link.target ?? '').toLowerCase();
    const href = typeof link.href === 'string' ? link.href : '';
    const hasAddress = href !== '' && typeof link.rawHref === 'string';

    if (link.opensInBrowser && qualifiesForBrowser({ ...link, href })) {
      return { action: 'external', url: href, stopPage: true };
    }
    if (!hasAddress && target === '_blank') return { action: 'hold' };
    if (!hasAddress || shouldBypassVyreLinkHandling(link.rawHref) || !parseUrl(href)) return { action: 'stay' };
    if (isProtocolLink(href)) return { action: 'stay' };

    if (policy.isAuthLink(href)) return { action: 'sign-in', url: href };

    if (target === '_blank' || target === '_new') {
      if (c.force_internal_navigation === true) return { action: 'navigate', url: href };
      if (isInternalUrl(href)) return { action: 'keep-in-app', url: href };
      return { action: 'external', url: href, stopPage: target === '_blank' };
    }
    if (isDownloadRequired(href, link.download)) {
      if (isSpecialDownload(href)) return { action: 'stay' };
      const filename = hasDownloadName(link.download) ? link.download : getFilenameFromUrl(href);
      return { action: 'download', url: href, filename };
    }
    if (target === '' || target === '_self') {
      if (isPreviewableMedia(href) || isInternalUrl(href)) return { action: 'stay' };
      if (c.force_internal_navigation === true) return { action: 'stay' };
      return { action: 'external', url: href, stopPage: true };
    }
    return { action: 'stay' };
  };

  // A held "_blank" link without an address, read again once the page's own
  // handlers have run. Actions: "ignore", "navigate", "app-window", "stay",
  // "external".
  const classifyLateLink = (href) => {
    const url = parseUrl(typeof href === 'string' ? href : '');
    if (!isHttpUrl(url)) return { action: 'ignore' };
    const address = url.href;
    const c = config();
    if (c.force_internal_navigation === true || policy.isAuthLink(address)) return { action: 'navigate', url: address };
    if (isInternalUrl(address)) return { action: c.new_window === true ? 'app-window' : 'stay', url: address };
    return { action: 'external', url: address };
  };

  const linkAttribute = (element, name) => {
    try {
      const value = element.getAttribute(name);
      return typeof value === 'string' ? value : null;
    } catch (_) {
      return null;
    }
  };

  const describeLink = (link, event) => {
    const rawHref = linkAttribute(link, 'href') ?? linkAttribute(link, 'xlink:href');
    let href = '';
    if (typeof link.href === 'string') href = link.href;
    else if (rawHref !== null) href = parseUrl(rawHref, document.baseURI ?? pageAddress())?.href ?? '';
    return {
      href,
      rawHref,
      target: linkAttribute(link, 'target') ?? '',
      download: linkAttribute(link, 'download'),
      opensInBrowser: opensInBrowser(event),
    };
  };

  const closestLink = (target) => {
    if (!target || target.nodeType !== 1 || typeof target.closest !== 'function') return null;
    try {
      return target.closest('a');
    } catch (_) {
      return null;
    }
  };

  const stopEvent = (event, stopPage = true) => {
    event.preventDefault();
    if (stopPage) event.stopImmediatePropagation();
  };

  // At most one click's record: { event, link, url } (url null for a link
  // that had no address when it was clicked).
  let heldLink = null;

  // The target changes for this click only; the next task puts it back.
  const retargetForThisClick = (link) => {
    const previous = linkAttribute(link, 'target');
    link.setAttribute('target', '_self');
    setTimeout(() => {
      if (previous === null) link.removeAttribute('target');
      else link.setAttribute('target', previous);
    }, 0);
  };

  const keepInternalNewTabLinkInApp = (event, link, url) => {
    if (config().new_window === true) {
      retargetForThisClick(link);
      heldLink = { event, link, url };
    } else {
      link.setAttribute('target', '_self');
    }
  };

  // Windows this page opened under a name, which a later open may target.
  const namedWindows = new Map();

  const openWithEngine = (url, name, specs) => {
    if (!engineOpen) return null;
    const opened = engineOpen.call(window, url, name, specs);
    if (opened && typeof name === 'string' && name !== '' && !name.startsWith('_')) namedWindows.set(name, opened);
    return opened;
  };

  const openAuthNavigation = (url, name, features) => {
    const resolved = parseUrl(addressText(url), pageAddress());
    if (name === 'AppleAuthentication' || resolved?.hostname === APPLE_ID_HOST) {
      const popup = openWithEngine(url, name, features);
      if (popup) return popup;
    }
    const text = addressText(url).trim();
    if (isMac() || /linux/i.test(getDesktopPlatform())) {
      if (text !== '' && text.toLowerCase() !== 'about:blank') {
        setPageAddress(resolved ? resolved.href : text);
        return window;
      }
    }
    const popup = openWithEngine(url, name, features);
    if (popup) return popup;
    if (text !== '') setPageAddress(resolved ? resolved.href : text);
    return window;
  };

  const applyLinkDecision = (decision, event, link) => {
    switch (decision.action) {
      case 'external':
        stopEvent(event, decision.stopPage);
        handleExternalLink(decision.url);
        break;
      case 'navigate':
        stopEvent(event);
        setPageAddress(decision.url);
        break;
      case 'sign-in':
        console.log('[Vyre] Handling OAuth navigation in-app:', decision.url);
        stopEvent(event);
        if (config().new_window === true) openAuthNavigation(decision.url, '_blank', AUTH_POPUP_FEATURES);
        else setPageAddress(decision.url);
        break;
      case 'keep-in-app':
        keepInternalNewTabLinkInApp(event, link, decision.url);
        break;
      case 'hold':
        retargetForThisClick(link);
        heldLink = { event, link, url: null };
        break;
      case 'download':
        stopEvent(event);
        downloadFile(decision.url, decision.filename);
        break;
      default:
        break;
    }
  };

  const detectAnchorElementClick = (event) => {
    const link = closestLink(event.target);
    if (!link || nativeDownloadAnchors.has(link)) return;
    applyLinkDecision(classifyLinkClick(describeLink(link, event)), event, link);
  };

  const handleMiddleClick = (event) => {
    if (event.button !== 1) return;
    const link = closestLink(event.target);
    if (!link || nativeDownloadAnchors.has(link)) return;
    const described = describeLink(link, event);
    if (!qualifiesForBrowser(described)) return;
    stopEvent(event);
    handleExternalLink(described.href);
  };

  const routeLateNewTabLink = (event, link) => {
    const described = describeLink(link, event);
    const decision = classifyLateLink(described.href);
    switch (decision.action) {
      case 'navigate':
        event.preventDefault();
        setPageAddress(decision.url);
        break;
      case 'app-window':
        event.preventDefault();
        openWithEngine(decision.url, '_blank');
        break;
      case 'external':
        event.preventDefault();
        handleExternalLink(decision.url);
        break;
      default:
        break;
    }
  };

  const openUnhandledBlankLink = (event) => {
    const record = heldLink;
    heldLink = null;
    if (!record || record.event !== event || event.defaultPrevented) return;
    if (record.url) {
      event.preventDefault();
      openWithEngine(record.url, '_blank');
      return;
    }
    routeLateNewTabLink(event, record.link);
  };

  // ---- window.open ----

  const pageOriginAndPath = () => {
    try {
      return `${window.location.origin}${window.location.pathname}`;
    } catch (_) {
      return pageAddress();
    }
  };

  // Decides what a window.open call does. Actions: "engine" (the engine's own
  // function with `args`), "navigate" (returns the window), "external"
  // (returns null), "sign-in", and "popup" (with `otherwise` for an engine
  // that gives no window).
  const isWindowProxy = (value) => {
    try {
      return value !== null && typeof value === 'object' && value.window === value;
    } catch (_) {
      return false;
    }
  };

  // Whether `name` names a frame of this page, a window it opened, or this
  // window: the engine loads there, as browsers do. Keywords and names the
  // platform reserves ("_" first) name none.
  const namesExistingTarget = (name) => {
    if (typeof name !== 'string' || name === '' || name.startsWith('_')) return false;
    if (window.name === name) return true;
    const opened = namedWindows.get(name);
    if (opened && !opened.closed) return true;
    const pending = [window];
    let visited = 0;
    while (pending.length > 0 && visited < MAX_FRAME_SEARCH) {
      const parent = pending.shift();
      visited += 1;
      let child = null;
      try {
        child = parent[name];
      } catch (_) {
        child = null;
      }
      // A page's own global of that name is no frame.
      try {
        if (isWindowProxy(child) && child !== parent && child.parent === parent) return true;
      } catch (_) {
        // keep looking
      }
      let count = 0;
      try {
        count = parent.frames.length;
      } catch (_) {
        count = 0;
      }
      for (let i = 0; i < count; i += 1) {
        try {
          if (parent.frames[i]) pending.push(parent.frames[i]);
        } catch (_) {
          // a frame that went away meanwhile
        }
      }
    }
    return false;
  };

  const classifyWindowOpen = (url, name, specs) => {
    const original = { action: 'engine', args: [url, name, specs] };
    try {
      if (namesExistingTarget(name)) return { action: 'engine', args: [policy.normalizePopupUrl(url), name, specs] };
      const normalized = policy.normalizePopupUrl(url);
      const text = String(normalized).trim();
      if (/^about:blank(?:[?#]|$)/i.test(text)) return { action: 'engine', args: [normalized, name, specs] };
      if (text.startsWith('#')) return { action: 'navigate', url: new URL(text, pageAddress()).href };
      if (/^javascript:/i.test(text)) return original;

      const rest = () => {
        try {
          return classifyOpenAddress(text, name, specs);
        } catch (_) {
          return original;
        }
      };
      if (policy.opensSignInPopups() && policy.requestsPopupWindow(name, specs)) {
        const resolved = parseUrl(text, pageAddress());
        const popupAllowed =
          isHttpUrl(resolved) &&
          (policy.isAuthPopup(resolved.href, name) || (config().new_window !== true && isInternalUrl(resolved.href)));
        if (popupAllowed) return { action: 'popup', url: resolved.href, name, specs, otherwise: rest() };
      }
      return rest();
    } catch (_) {
      return original;
    }
  };

  const classifyOpenAddress = (text, name, specs) => {
    if (policy.isAuthPopup(text, name)) {
      const resolved = parseUrl(text, pageOriginAndPath());
      return { action: 'sign-in', url: resolved ? resolved.href : text, name, specs };
    }
    const resolved = new URL(text, pageOriginAndPath()).href;
    const c = config();
    if (!isInternalUrl(resolved)) {
      return c.force_internal_navigation === true
        ? { action: 'engine', args: [resolved, name, specs] }
        : { action: 'external', url: resolved };
    }
    if (c.new_window === true) return { action: 'engine', args: [resolved, name, specs] };
    return { action: 'navigate', url: resolved };
  };

  const applyOpenDecision = (decision) => {
    switch (decision.action) {
      case 'navigate':
        setPageAddress(decision.url);
        return window;
      case 'external':
        handleExternalLink(decision.url);
        return null;
      case 'sign-in':
        return openAuthNavigation(decision.url, decision.name, decision.specs);
      case 'popup': {
        const popup = openWithEngine(decision.url, decision.name, decision.specs);
        return popup || applyOpenDecision(decision.otherwise);
      }
      default:
        return openWithEngine(...decision.args);
    }
  };

  const installWindowOpen = () => {
    window.open = function open(url, name, specs) {
      return applyOpenDecision(classifyWindowOpen(url, name, specs));
    };
  };

  // ---- Links handed up by subframes ----

  const FRAME_LINK_TYPE = 'vyre:frame-external-link';
  const MAX_FRAME_SEARCH = 1000;
  let frameLinkOpener = null;
  let frameLinkQueue = [];

  const isFrameBelowThisWindow = (source) => {
    const pending = [window];
    let visited = 0;
    while (pending.length > 0 && visited < MAX_FRAME_SEARCH) {
      const frames = pending.shift();
      let count = 0;
      try {
        count = frames.length;
      } catch (_) {
        count = 0;
      }
      for (let i = 0; i < count; i += 1) {
        let frame = null;
        try {
          frame = frames[i];
        } catch (_) {
          frame = null;
        }
        if (!frame) continue;
        if (frame === source) return true;
        pending.push(frame);
        visited += 1;
      }
    }
    return false;
  };

  // The address a subframe may open in the system, or null.
  const frameLinkAddress = (url) => {
    const parsed = parseUrl(url);
    if (!parsed) return null;
    const allowed = ['http:', 'https:', 'mailto:', 'tel:'];
    return allowed.includes(parsed.protocol) ? parsed.href : null;
  };

  // A frame can only ever open an external address in the system: never the
  // main page, never a sign-in window.
  const frameLinkOpensExternally = (url) =>
    config().force_internal_navigation !== true && !isInternalUrl(url) && !policy.isAuthLink(url);

  // A frame's word alone opens nothing: only a user's click does, which also
  // activates the top document, and one click opens one address.
  let frameActivationUsed = false;
  const takeFrameActivation = () => {
    const activation = navigator.userActivation;
    if (!activation || !activation.isActive || frameActivationUsed) return false;
    frameActivationUsed = true;
    const release = () => {
      if (navigator.userActivation.isActive) setTimeout(release, 100);
      else frameActivationUsed = false;
    };
    setTimeout(release, 100);
    return true;
  };

  const routeFrameLink = (source, url) => {
    try {
      if (!isFrameBelowThisWindow(source)) return;
      const address = frameLinkAddress(url);
      if (!address || !takeFrameActivation()) return;
      if (frameLinkOpener) frameLinkOpener(address);
      else frameLinkQueue.push({ source, address });
    } catch (error) {
      console.error('[Vyre] Failed to route frame link:', error);
    }
  };

  const handleFrameMessage = (event) => {
    try {
      const data = event.data;
      if (!data || typeof data !== 'object' || data.type !== FRAME_LINK_TYPE || typeof data.url !== 'string') return;
      const source = event.source;
      if (!source || source === window) return;
      routeFrameLink(source, data.url);
    } catch (error) {
      console.error('[Vyre] Failed to route frame link:', error);
    }
  };

  const installFrameLinkOpener = () => {
    frameLinkOpener = (url) => {
      if (frameLinkOpensExternally(url)) handleExternalLink(url);
    };
    const queued = frameLinkQueue;
    frameLinkQueue = [];
    // The click was then; the frame must still be there now.
    for (const { source, address } of queued) if (isFrameBelowThisWindow(source)) frameLinkOpener(address);
  };

  // ---- Notifications and badge ----

  const FOCUS_CLICK_WINDOW_MS = 60000;
  const MAX_TRACKED_NOTIFICATIONS = 200;
  const MAX_BADGE_COUNT = 99999;
  const BADGE_DOT = '\u2022';
  const BADGE_COUNT_ERROR = 'Badge count must be a finite number.';
  const NOTIFICATION_FIELDS = [
    'title', 'body', 'tag', 'data', 'dir', 'lang', 'silent', 'requireInteraction', 'timestamp', 'icon',
  ];
  const NOTIFICATION_HANDLER_TYPES = ['click', 'close', 'show', 'error'];
  const NOTIFICATION_DIRECTIONS = new Set(['auto', 'ltr', 'rtl']);
  const NOTIFICATION_PERMISSIONS = new Set(['granted', 'denied', 'default']);

  // Taken before the page's scripts run: a site may seed its own.
  const random = Math.random;

  // A page value as text, the way the engine converts it; one that cannot be
  // converted (a symbol, a throwing toString) is the empty text.
  const pageText = (value) => {
    try {
      return typeof value === 'string' ? value : `${value}`;
    } catch (_) {
      return '';
    }
  };

  const SCHEME = /^[a-zA-Z][a-zA-Z0-9+.-]*:/;

  // An icon the page names resolves like any relative address in its document:
  // against the base address, which a <base> element may move away from the
  // location. An address with a scheme goes as given; one that cannot be
  // resolved is no icon.
  const resolveNotificationIcon = (icon, baseAddress) => {
    const text = icon === undefined || icon === null ? '' : pageText(icon);
    if (text === '') return '';
    if (SCHEME.test(text)) return text;
    if (typeof baseAddress !== 'string') return '';
    return parseUrl(text, baseAddress)?.href ?? '';
  };

  // Null and undefined options count as absent; so does one whose getter throws.
  const readOption = (options, name) => {
    try {
      const value = options[name];
      return value === null ? undefined : value;
    } catch (_) {
      return undefined;
    }
  };

  const readTimestamp = (value, fallback) => {
    if (value === undefined) return fallback;
    let number = NaN;
    try {
      number = Number(value);
    } catch (_) {
      number = NaN;
    }
    return Number.isFinite(number) && number >= 0 ? Math.floor(number) : fallback;
  };

  // A notification's fields from the page's arguments, as plain data; `now` is
  // the time stamp when the page gives none.
  const notificationFields = (title, options, { baseAddress, now: time } = {}) => {
    const given = options !== null && (typeof options === 'object' || typeof options === 'function') ? options : {};
    const option = (name) => readOption(given, name);
    const textOption = (name, fallback) => {
      const value = option(name);
      return value === undefined ? fallback : pageText(value);
    };
    const dir = textOption('dir', 'auto');
    return {
      title: title === undefined ? '' : pageText(title),
      body: textOption('body', ''),
      tag: textOption('tag', ''),
      data: option('data') ?? null,
      dir: NOTIFICATION_DIRECTIONS.has(dir) ? dir : 'auto',
      lang: textOption('lang', ''),
      silent: Boolean(option('silent')),
      requireInteraction: Boolean(option('requireInteraction')),
      timestamp: readTimestamp(option('timestamp'), typeof time === 'number' ? time : 0),
      icon: resolveNotificationIcon(option('icon'), baseAddress),
    };
  };

  // Only letters, digits and "-": the characters the native side accepts.
  const notificationId = (sequence, fraction) => {
    let digits = '';
    if (typeof fraction === 'number' && fraction >= 0 && fraction < 1) {
      const text = fraction.toString(36);
      const dot = text.indexOf('.');
      digits = dot < 0 ? '' : text.slice(dot + 1, dot + 9).replace(/[^0-9a-z]/g, '');
    }
    return `vyre-${sequence}-${digits}`;
  };

  // What a setAppBadge call asks of the native side, and whether the page
  // takes the badge over; or the error it rejects with.
  const appBadgeRequest = (count) => {
    if (count === undefined) return { cmd: 'set_dock_badge_label', args: { label: BADGE_DOT }, pageManaged: true };
    if (typeof count !== 'number' || !Number.isFinite(count)) return { error: BADGE_COUNT_ERROR };
    const whole = Math.floor(count);
    if (whole <= 0) return { cmd: 'clear_dock_badge', args: undefined, pageManaged: false };
    return { cmd: 'set_dock_badge', args: { count: Math.min(whole, MAX_BADGE_COUNT) }, pageManaged: true };
  };

  // Bridge state; it belongs to the document, so a new page starts afresh.
  let notificationPermission = 'granted';
  let pageManagedBadge = false;
  let autoBadgeActive = false;
  const liveNotifications = new Map(); // id -> notification, in creation order
  let notifSeq = 0;
  let pendingFocusClick = null; // { id, raisedAt }
  let interactionSeq = 0;

  // Per notification: { id, fields, handlers: type -> { handler, listener } }.
  const notificationRecords = new WeakMap();

  // The engine's own event functions, taken at install: a page that replaces
  // them on the prototype must not break delivery.
  let engineEvents = null;

  const documentBase = () => {
    try {
      const base = document.baseURI;
      return typeof base === 'string' && base !== '' ? base : pageAddress();
    } catch (_) {
      return pageAddress();
    }
  };

  // When the engine cannot tell, the page counts as in the background.
  const documentHasFocus = () => {
    try {
      return typeof document.hasFocus === 'function' && document.hasFocus() === true;
    } catch (_) {
      return false;
    }
  };

  const replyFlag = (reply, name) => {
    try {
      return reply !== null && typeof reply === 'object' && reply[name] === true;
    } catch (_) {
      return false;
    }
  };

  const fireNotificationEvent = (notification, type) => {
    try {
      engineEvents.dispatch.call(notification, new engineEvents.Event(type));
    } catch (error) {
      console.error(`[Vyre] Failed to send the notification ${type} event:`, error);
    }
  };

  const withdrawNotification = (id) => {
    invoke('close_notification', { id }).catch((error) =>
      console.error('[Vyre] Failed to withdraw notification:', error),
    );
  };

  const forgetNotification = (id) => {
    liveNotifications.delete(id);
    if (pendingFocusClick && pendingFocusClick.id === id) pendingFocusClick = null;
  };

  const closeNotification = (notification) => {
    const record = notificationRecords.get(notification);
    if (!record || liveNotifications.get(record.id) !== notification) return;
    forgetNotification(record.id);
    withdrawNotification(record.id);
    // A close handler that raises a notification with the same tag then runs
    // after the replacement under way has finished.
    setTimeout(() => fireNotificationEvent(notification, 'close'), 0);
  };

  const clickNotification = (id) => {
    const notification = typeof id === 'string' ? liveNotifications.get(id) : undefined;
    if (!notification) return false;
    pendingFocusClick = null;
    fireNotificationEvent(notification, 'click');
    return true;
  };

  const sendBadgeCommand = (cmd, args) => invoke(cmd, args).then(ignore, ignore);

  const raiseAutomaticBadge = () => {
    if (pageManagedBadge) return;
    autoBadgeActive = true;
    sendBadgeCommand('increment_dock_badge');
  };

  const onNotificationDelivered = (notification, id, raised, outcome) => {
    if (liveNotifications.get(id) !== notification) {
      // The close may have reached the native side before the delivery did.
      withdrawNotification(id);
      return;
    }
    const unread = interactionSeq === raised.interaction;
    if (replyFlag(outcome, 'suppressed')) {
      forgetNotification(id);
      // The window that showed the copy counted it; reading here must clear it.
      if (unread && !pageManagedBadge) autoBadgeActive = true;
      return;
    }
    if (unread && notifSeq === raised.sequence && raised.background && !replyFlag(outcome, 'nativeClick')) {
      pendingFocusClick = { id, raisedAt: raised.raisedAt };
    }
    fireNotificationEvent(notification, 'show');
    if (unread) raiseAutomaticBadge();
  };

  const onNotificationFailed = (notification, id, error) => {
    if (liveNotifications.get(id) !== notification) return;
    forgetNotification(id);
    console.error('[Vyre] Failed to show notification:', error);
    fireNotificationEvent(notification, 'error');
  };

  const raiseNotification = (notification, title, options) => {
    notifSeq += 1;
    const sequence = notifSeq;
    const id = notificationId(sequence, random());
    const fields = notificationFields(title, options, { baseAddress: documentBase(), now: now() });
    notificationRecords.set(notification, { id, fields, handlers: new Map() });

    if (fields.tag !== '') {
      for (const other of [...liveNotifications.values()]) {
        if (notificationRecords.get(other).fields.tag === fields.tag) closeNotification(other);
      }
    }
    liveNotifications.set(id, notification);
    while (liveNotifications.size > MAX_TRACKED_NOTIFICATIONS) {
      closeNotification(liveNotifications.values().next().value);
    }

    const raised = { background: !documentHasFocus(), raisedAt: now(), interaction: interactionSeq, sequence };
    // A reply to an older notification may still arrive; it must not take this.
    pendingFocusClick = null;
    const { body, icon, silent } = fields;
    invoke('send_notification', { params: { id, title: fields.title, body, icon, silent } })
      .then(
        (outcome) => onNotificationDelivered(notification, id, raised, outcome),
        (error) => onNotificationFailed(notification, id, error),
      )
      .catch((error) => console.error('[Vyre] Failed to handle the notification reply:', error));
  };

  const setNotificationHandler = (notification, type, value) => {
    const record = notificationRecords.get(notification);
    if (!record) return;
    const previous = record.handlers.get(type);
    if (previous) {
      engineEvents.removeListener.call(notification, type, previous.listener);
      record.handlers.delete(type);
    }
    if (typeof value !== 'function') return;
    // A listener of its own, so that the same function added with
    // addEventListener stays when the handler is cleared.
    const listener = function handler(event) {
      if (value.call(this, event) === false) event.preventDefault();
    };
    record.handlers.set(type, { handler: value, listener });
    engineEvents.addListener.call(notification, type, listener);
  };

  const defineMethod = (target, name, fn) => {
    Object.defineProperty(target, name, { value: fn, writable: true, enumerable: true, configurable: true });
  };

  // Where the engine cannot construct an event target directly, a document
  // fragment carrying the class's prototype keeps native event handling.
  const makeEventTargetFactory = (EventTargetClass) => {
    try {
      new EventTargetClass();
      return () => new EventTargetClass();
    } catch (_) {
      if (typeof document.createDocumentFragment !== 'function') return null;
      return () => document.createDocumentFragment();
    }
  };

  const createNotificationClass = (EventTargetClass) => {
    const newTarget = makeEventTargetFactory(EventTargetClass);
    if (!newTarget) return null;

    function VyreNotification(title, options) {
      const notification = newTarget();
      Object.setPrototypeOf(notification, new.target ? new.target.prototype : VyreNotification.prototype);
      try {
        raiseNotification(notification, title, options);
      } catch (error) {
        console.error('[Vyre] Failed to raise notification:', error);
      }
      return notification;
    }
    Object.setPrototypeOf(VyreNotification, EventTargetClass);
    VyreNotification.prototype = Object.create(EventTargetClass.prototype, {
      constructor: { value: VyreNotification, writable: true, enumerable: false, configurable: true },
    });
    const proto = VyreNotification.prototype;

    for (const name of NOTIFICATION_FIELDS) {
      Object.defineProperty(proto, name, {
        get() {
          const record = notificationRecords.get(this);
          return record ? record.fields[name] : undefined;
        },
        enumerable: true,
        configurable: true,
      });
    }
    for (const type of NOTIFICATION_HANDLER_TYPES) {
      Object.defineProperty(proto, `on${type}`, {
        get() {
          return notificationRecords.get(this)?.handlers.get(type)?.handler ?? null;
        },
        set(value) {
          setNotificationHandler(this, type, value);
        },
        enumerable: true,
        configurable: true,
      });
    }
    defineMethod(proto, 'close', function close() {
      closeNotification(this);
    });

    Object.defineProperty(VyreNotification, 'permission', {
      get: () => notificationPermission,
      set: (value) => {
        if (typeof value === 'string' && NOTIFICATION_PERMISSIONS.has(value)) notificationPermission = value;
      },
      enumerable: true,
      configurable: true,
    });
    defineMethod(VyreNotification, 'requestPermission', function requestPermission(callback) {
      const permission = notificationPermission;
      if (typeof callback === 'function') {
        try {
          callback(permission);
        } catch (error) {
          console.error('[Vyre] Notification permission callback failed:', error);
        }
      }
      return Promise.resolve(permission);
    });
    return VyreNotification;
  };

  const setAppBadge = function setAppBadge(count) {
    const request = appBadgeRequest(count);
    if (request.error) return Promise.reject(new TypeError(request.error));
    pageManagedBadge = request.pageManaged;
    autoBadgeActive = false;
    return sendBadgeCommand(request.cmd, request.args);
  };

  const clearAppBadge = function clearAppBadge() {
    pageManagedBadge = false;
    autoBadgeActive = false;
    return sendBadgeCommand('clear_dock_badge');
  };

  // Only the user's own clicks and keys count: a page's scripted click is no
  // sign that anyone read anything.
  const noteInteraction = (event) => {
    if (!event || event.isTrusted !== true) return;
    interactionSeq += 1;
    pendingFocusClick = null;
    if (!pageManagedBadge && autoBadgeActive) {
      autoBadgeActive = false;
      sendBadgeCommand('clear_dock_badge');
    }
  };

  // Stands in for a click on platforms that report none: the user came back
  // soon after the newest notification and did nothing else first.
  const noteWindowFocus = (event) => {
    if (!event || event.isTrusted !== true || event.target !== window) return;
    interactionSeq += 1;
    const pending = pendingFocusClick;
    pendingFocusClick = null;
    if (pending && now() - pending.raisedAt <= FOCUS_CLICK_WINDOW_MS) clickNotification(pending.id);
  };

  const replaceGlobal = (target, name, value) => {
    try {
      Object.defineProperty(target, name, { value, writable: true, enumerable: false, configurable: true });
    } catch (error) {
      console.warn(`[Vyre] Keeping the page's own ${name}:`, error);
    }
  };

  // At document start, so that a site testing for the APIs in its first
  // scripts already finds them.
  const installNotificationBridge = () => {
    try {
      const EventTargetClass = window.EventTarget;
      const EventClass = window.Event;
      if (!hasInvoke() || typeof EventTargetClass !== 'function' || typeof EventClass !== 'function') return;
      const targetProto = EventTargetClass.prototype;
      engineEvents = {
        Event: EventClass,
        addListener: targetProto.addEventListener,
        removeListener: targetProto.removeEventListener,
        dispatch: targetProto.dispatchEvent,
      };
      const VyreNotification = createNotificationClass(EventTargetClass);
      if (VyreNotification) replaceGlobal(window, 'Notification', VyreNotification);
      replaceGlobal(window, '__vyreNotificationClick', function __vyreNotificationClick(id) {
        return clickNotification(id);
      });
      const nav = window.navigator;
      if (nav) {
        replaceGlobal(nav, 'setAppBadge', setAppBadge);
        replaceGlobal(nav, 'clearAppBadge', clearAppBadge);
      }
      document.addEventListener('click', noteInteraction, true);
      document.addEventListener('keydown', noteInteraction, true);
      window.addEventListener('focus', noteWindowFocus);
    } catch (error) {
      console.error('[Vyre] Failed to set up notifications:', error);
    }
  };

  // ---- Start-up ----

  const protocolLinkListener = (event) => {
    policyGlobals.handleProtocolLinkClick?.(event, handleExternalLink);
  };

  const onContentLoaded = () => {
    try {
      applyDefaultZoom();
      if (config().disabled_web_shortcuts !== true) {
        document.addEventListener('keydown', handleWindowFullscreenShortcut, true);
        document.addEventListener('keydown', handleWebShortcut);
        window.addEventListener('keydown', handleWindowShortcut);
      }
      document.addEventListener('keydown', handleClipboardShortcut, true);
      document.addEventListener('keyup', handlePasteFallbackKeyUp, true);
      document.addEventListener('keydown', handleInputMethodKey, true);

      setUpDragStrip();

      document.addEventListener('click', detectAnchorElementClick, true);
      window.addEventListener('click', protocolLinkListener);
      window.addEventListener('click', openUnhandledBlankLink);
      document.addEventListener('auxclick', handleMiddleClick, true);
      installWindowOpen();
      installFrameLinkOpener();
    } catch (error) {
      console.error('[Vyre] Failed to set up the page:', error);
    }
  };

  window.zoomIn = zoomIn;
  window.zoomOut = zoomOut;
  window.setZoom = setZoom;
  window.triggerPasteAsPlainText = triggerPasteAsPlainText;
  installNotificationBridge();

  // The page's own paste listeners come later than this one, so a paste the
  // page handles itself still disarms the key-up fallback.
  window.addEventListener('paste', handlePaste, true);
  window.addEventListener('message', handleFrameMessage);
  window.addEventListener('pagehide', () => {
    frameLinkQueue = [];
  });
  if (isMac()) deferWindowClose();

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', onContentLoaded, { once: true });
  } else {
    onContentLoaded();
  }

  // The rules the routing applies, for the program's own tests and tools.
  Object.defineProperty(window, '__vyreEventRules', {
    value: Object.freeze({
      getFilenameFromUrl,
      isDownloadableFile,
      isDownloadRequired,
      parseOpenUrlInput,
      classifyLinkClick,
      classifyLateLink,
      classifyWindowOpen,
      frameLinkAddress,
      frameLinkOpensExternally,
      resolveNotificationIcon,
      notificationFields,
      notificationId,
      appBadgeRequest,
    }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
