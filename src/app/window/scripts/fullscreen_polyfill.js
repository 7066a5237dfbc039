// The HTML Fullscreen API on top of the window's own full screen, for an
// engine that has none: a player's full-screen button still fills the
// window. Where the engine has element full screen, its API stays.
(() => {
  'use strict';
  if (window.top !== window.self || window.__VYRE_FULLSCREEN_POLYFILL__) return;
  try {
    if (document.fullscreenEnabled === true || document.webkitFullscreenEnabled === true) return;
  } catch (_) {
    return;
  }
  Object.defineProperty(window, '__VYRE_FULLSCREEN_POLYFILL__', { value: true });

  const STYLE_ID = 'vyre-fullscreen-style';
  const ACTIVE = 'vyre-fullscreen-active';
  const ELEMENT = 'vyre-fullscreen-element';
  const CSS = [
    `body.${ACTIVE} { overflow: hidden !important; }`,
    `.${ELEMENT} { position: fixed !important; top: 0 !important; left: 0 !important;` +
      ' width: 100vw !important; height: 100vh !important; max-width: 100vw !important;' +
      ' max-height: 100vh !important; margin: 0 !important; padding: 0 !important;' +
      ' z-index: 2147483647 !important; background: #000 !important; object-fit: contain !important; }',
    `.${ELEMENT}:not(html):not(body) video { width: 100% !important; height: 100% !important;` +
      ' object-fit: contain !important; }',
  ].join('\n');
  const SAVED = ['position', 'top', 'left', 'width', 'height', 'maxWidth', 'maxHeight', 'margin', 'padding',
    'zIndex', 'background', 'objectFit'];

  const nativeWindow = () => {
    try {
      return window.__VYRE_NATIVE__.window.getCurrentWindow();
    } catch (_) {
      return null;
    }
  };

  let current = null;  // { element, styles, stays, parent, next }
  let monitor = null;

  const announce = (element) => {
    for (const type of ['fullscreenchange', 'webkitfullscreenchange']) {
      document.dispatchEvent(new Event(type, { bubbles: true }));
      if (element) element.dispatchEvent(new Event(type, { bubbles: true }));
    }
  };

  const restore = () => {
    const { element, styles, stays, parent, next } = current;
    clearInterval(monitor);
    monitor = null;
    element.classList.remove(ELEMENT);
    if (document.body) document.body.classList.remove(ACTIVE);
    for (const key of SAVED) element.style[key] = styles[key];
    if (!stays) {
      if (next && next.parentNode === parent) parent.insertBefore(element, next);
      else if (parent && parent.isConnected) parent.appendChild(element);
    }
    current = null;
    return element;
  };

  const exit = () => {
    if (!current) return Promise.resolve();
    const element = restore();
    const win = nativeWindow();
    if (!win) return Promise.reject(new TypeError('Full screen is not available'));
    return Promise.resolve(win.setFullscreen(false)).then(() => announce(element));
  };

  const enter = (element) => {
    const win = nativeWindow();
    if (!win) return Promise.reject(new TypeError('Full screen is not available'));
    return Promise.resolve(win.setFullscreen(true)).then(() => {
      if (current) restore();
      const body = document.body;
      const styles = {};
      for (const key of SAVED) styles[key] = element.style[key];
      const stays = element === document.documentElement || element === body || element.parentNode === body;
      current = { element, styles, stays, parent: element.parentNode, next: element.nextSibling };
      if (!stays && body) body.appendChild(element);
      element.classList.add(ELEMENT);
      if (body) body.classList.add(ACTIVE);
      // The user may leave through the window's own controls.
      monitor = setInterval(() => {
        Promise.resolve(win.isFullscreen()).then((on) => {
          if (!on && current) exit();
        }, () => {});
      }, 500);
      announce(element);
    });
  };

  const install = () => {
    if (!document.getElementById(STYLE_ID)) {
      if (typeof window.__VYRE_INJECT_STYLE__ === 'function') {
        window.__VYRE_INJECT_STYLE__(CSS, STYLE_ID);
      } else {
        const style = document.createElement('style');
        style.id = STYLE_ID;
        style.textContent = CSS;
        document.head.appendChild(style);
      }
    }
    const getter = (get) => ({ get, configurable: true });
    const element = () => (current ? current.element : null);
    for (const name of ['fullscreenEnabled', 'webkitFullscreenEnabled'])
      Object.defineProperty(document, name, getter(() => true));
    for (const name of ['fullscreenElement', 'webkitFullscreenElement', 'webkitCurrentFullScreenElement'])
      Object.defineProperty(document, name, getter(element));
    const request = function () { return enter(this); };
    for (const name of ['requestFullscreen', 'webkitRequestFullscreen', 'webkitRequestFullScreen'])
      Object.defineProperty(Element.prototype, name, { value: request, writable: true, configurable: true });
    for (const name of ['exitFullscreen', 'webkitExitFullscreen', 'webkitCancelFullScreen'])
      Object.defineProperty(document, name, { value: exit, writable: true, configurable: true });
    document.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && current) exit();
    }, true);
  };

  // At document start the head and the native handle may not exist yet.
  const whenReady = () => {
    if (nativeWindow() && document.head) install();
    else setTimeout(whenReady, 100);
  };
  whenReady();
})();
