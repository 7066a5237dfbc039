// The in-page toast through which the native side reports (download status).
(() => {
  'use strict';
  if (window.top !== window.self) return;

  const EDGE = 24;
  const GAP = 8;

  const STYLE = {
    'max-width': '60%',
    'min-width': '80px',
    padding: '0 12px',
    height: '32px',
    color: '#fff',
    'line-height': '32px',
    'text-align': 'center',
    'border-radius': '8px',
    position: 'fixed',
    bottom: `${EDGE}px`,
    right: '28px',
    'z-index': '999999',
    background: 'rgba(0, 0, 0, 0.8)',
    'font-size': '13px',
  };

  // The toasts on screen, oldest first. They stack up from the edge, the
  // newest nearest it, so that none covers another or its click.
  let shown = [];

  const stack = () => {
    shown = shown.filter((toast) => toast.isConnected);
    let bottom = EDGE;
    for (let i = shown.length - 1; i >= 0; --i) {
      shown[i].style.setProperty('bottom', `${bottom}px`);
      bottom += shown[i].offsetHeight + GAP;
    }
  };

  const vyreToast = (msg, action) => {
    const body = document.body;
    if (!body) return;
    const hasAction = action !== undefined && action !== null;

    const toast = document.createElement('div');
    toast.className = 'vyre-toast';
    // Property by property: a policy that blocks inline style attributes
    // still lets the object model set them.
    for (const [name, value] of Object.entries(STYLE)) toast.style.setProperty(name, value);
    toast.textContent = msg;
    if (hasAction) {
      toast.style.setProperty('cursor', 'pointer');
      toast.addEventListener('click', () => {
        const invoke = window.__VYRE_NATIVE__?.core?.invoke;
        if (typeof invoke !== 'function') return;
        try {
          Promise.resolve(invoke(action)).catch(() => {});
        } catch (_) {
          // A failed action changes nothing on the page.
        }
      });
    }
    body.appendChild(toast);
    shown.push(toast);
    stack();

    setTimeout(() => {
      toast.style.setProperty('transition', 'transform 0.5s ease-in, opacity 0.5s ease-in');
      toast.style.setProperty('opacity', '0');
      setTimeout(() => {
        toast.remove();
        stack();
      }, 500);
    }, hasAction ? 6000 : 3000);
  };

  const define = () => {
    window.vyreToast = vyreToast;
  };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', define, { once: true });
  } else {
    define();
  }
})();
