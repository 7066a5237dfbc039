// The in-page toast through which the native side reports (download status).
(() => {
  'use strict';
  if (window.top !== window.self) return;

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
    bottom: '24px',
    right: '28px',
    'z-index': '999999',
    background: 'rgba(0, 0, 0, 0.8)',
    'font-size': '13px',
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

    setTimeout(() => {
      toast.style.setProperty('transition', 'transform 0.5s ease-in, opacity 0.5s ease-in');
      toast.style.setProperty('opacity', '0');
      setTimeout(() => toast.remove(), 500);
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
