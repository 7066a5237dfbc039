// Adds a style sheet to the page, also on pages whose content security
// policy blocks inline style elements.
(() => {
  'use strict';
  if ('__VYRE_INJECT_STYLE__' in window) return;

  // Style id -> the constructed sheet adopted for it, for this document.
  const adopted = new Map();

  // One token at a time: comments, strings, escapes outside strings, and the
  // at-keywords that are the only tokens looked at.
  const ESCAPE = String.raw`\\(?:[0-9a-f]{1,6}[\t\n\f\r ]?|[^\n\r\f])`;
  const TOKEN = new RegExp(
    String.raw`\/\*[\s\S]*?(?:\*\/|$)` +
      String.raw`|"(?:[^"\\]|\\[\s\S])*"` +
      String.raw`|'(?:[^'\\]|\\[\s\S])*'` +
      '|' + ESCAPE +
      String.raw`|@((?:[-a-z0-9_\u0080-\uffff]|` + ESCAPE + ')+)',
    'gi');
  const NAME_ESCAPE = /\\(?:([0-9a-f]{1,6})[\t\n\f\r ]?|([^\n\r\f]))/gi;

  const decodeName = (name) =>
    name.replace(NAME_ESCAPE, (_, hex, ch) => {
      if (hex === undefined) return ch;
      const code = parseInt(hex, 16);
      return String.fromCodePoint(code === 0 || code > 0x10ffff ? 0xfffd : code);
    });

  // A synchronous replace drops @import rules, so such CSS keeps its element.
  const hasImportRule = (css) => {
    TOKEN.lastIndex = 0;
    let m;
    while ((m = TOKEN.exec(css)) !== null) {
      if (m[1] !== undefined && /^import$/i.test(decodeName(m[1]))) return true;
    }
    return false;
  };

  const isAdopted = (sheet) => {
    try {
      return Array.prototype.includes.call(document.adoptedStyleSheets, sheet);
    } catch (_) {
      return false;
    }
  };

  const injectStyle = (css, id) => {
    if (typeof css !== 'string') {
      throw new TypeError('[Vyre] __VYRE_INJECT_STYLE__ expects the CSS as a string');
    }
    const key = id === undefined || id === null || id === '' ? null : String(id);

    if (key !== null) {
      const existing = document.getElementById(key);
      if (existing) return existing;
      if (adopted.has(key)) {
        const sheet = adopted.get(key);
        if (isAdopted(sheet)) return sheet;
        adopted.delete(key);
      }
    }

    const style = document.createElement('style');
    if (key !== null) style.id = key;
    style.textContent = css;
    const parent = document.head || document.body || document.documentElement;
    if (parent) parent.appendChild(style);
    // Allowed by the page: the element keeps the normal cascade order.
    if (style.sheet) return style;

    try {
      const Sheet = window.CSSStyleSheet;
      if (typeof Sheet !== 'function' || !('adoptedStyleSheets' in document) || hasImportRule(css)) {
        return style;
      }
      const sheet = new Sheet();
      sheet.replaceSync(css);
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
      if (!isAdopted(sheet)) return style;
      if (key !== null) adopted.set(key, sheet);
      style.remove();
      return sheet;
    } catch (_) {
      return style;
    }
  };

  window.__VYRE_INJECT_STYLE__ = injectStyle;
})();
