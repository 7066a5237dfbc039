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
    // On a Mac the system's title-bar action; elsewhere the full-screen key's.
    strip.addEventListener('dblclick', () => {
      if (isMac()) invoke('titlebar_double_click').catch(ignore);
      else toggleFullscreen();
    });
  };

