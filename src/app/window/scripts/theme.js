// Tells the native side whether the page shows itself dark or light, so that
// the window's look follows the page's.
(() => {
  'use strict';
  if (window.top !== window.self) return;
  if ('__vyreThemeWatch' in window) return;
  Object.defineProperty(window, '__vyreThemeWatch', { value: true });

  const forcedDark = () => Boolean(window.vyreConfig && window.vyreConfig.dark_mode === true);
  if (forcedDark()) return;

  let applied = null;  // null: following the system

  const marks = (mode) => {
    const root = document.documentElement;
    const body = document.body;
    const hasClass = (el) => Boolean(el && el.classList && el.classList.contains(mode));
    const dataTheme = (el) => Boolean(el && el.getAttribute && el.getAttribute('data-theme') === mode);
    let scheme = '';
    try {
      scheme = root && root.style ? String(root.style.getPropertyValue('color-scheme') || '').trim() : '';
    } catch (_) {
      scheme = '';
    }
    return hasClass(root) || hasClass(body) || dataTheme(root) || dataTheme(body) || scheme === mode;
  };

  const pageMode = () => (marks('dark') ? 'dark' : marks('light') ? 'light' : null);

  const systemMode = () => {
    try {
      return window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
    } catch (_) {
      return 'light';
    }
  };

  const send = (mode) => {
    const native = window.__VYRE_NATIVE__;
    if (!native || !native.core || typeof native.core.invoke !== 'function') return;
    try {
      Promise.resolve(native.core.invoke('update_theme_mode', { mode })).catch(() => {});
    } catch (_) {}
  };

  const update = () => {
    if (forcedDark()) return;
    const mode = pageMode();
    if (mode === null) {
      if (applied !== null) {
        applied = null;
        send('system');
      }
      return;
    }
    // While following the system, a page in the system's own mode changes
    // nothing: later system switches still reach the window.
    if (applied === null && mode === systemMode()) return;
    if (mode === applied) return;
    applied = mode;
    send(mode);
  };

  let debounce = null;
  const updateSoon = () => {
    if (debounce !== null) clearTimeout(debounce);
    debounce = setTimeout(() => {
      debounce = null;
      update();
    }, 200);
  };

  const start = () => {
    if (forcedDark()) return;
    setTimeout(update, 500);
    if (typeof MutationObserver === 'function') {
      const observer = new MutationObserver(updateSoon);
      const options = { attributes: true, attributeFilter: ['class', 'data-theme', 'style'] };
      if (document.documentElement) observer.observe(document.documentElement, options);
      if (document.body) observer.observe(document.body, options);
    }
    try {
      const query = window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)');
      if (query && typeof query.addEventListener === 'function') query.addEventListener('change', update);
    } catch (_) {}
  };

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
  else start();
})();
