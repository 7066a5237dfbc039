// The program's own CSS for every page: a global rule, small corrections for
// a few well-known sites, and the drag strip's style where the window shows
// no title bar. Top frame only.
(() => {
  'use strict';
  if (window.top !== window.self) return;

  const GLOBAL = 'html::-webkit-scrollbar { display: none !important; }';
  const DRAG_STRIP = [
    '#vyre-top-dom { position: fixed; top: 0; left: 0; width: 100%; height: 20px; background: transparent;',
    ' cursor: grab; -webkit-app-region: drag; app-region: drag; -webkit-user-select: none; user-select: none;',
    ' z-index: 99999; }',
    '#vyre-top-dom:active { cursor: -webkit-grabbing; cursor: grabbing; }',
  ].join('');

  // Hosts match themselves and their sub-domains. `immersive` rules apply
  // only on a Mac under a hidden title bar, where the window's buttons
  // overlap the page.
  const siteStyles = [
    { hosts: ['chatgpt.com', 'chat.openai.com'],
      immersive: 'nav > div:first-child { padding-top: 24px; }' },
    { hosts: ['claude.ai'],
      immersive: 'nav[data-testid="menu-sidebar"] { padding-top: 24px; }' },
    { hosts: ['gemini.google.com'],
      immersive: 'button[data-test-id="side-nav-menu-button"] { margin-left: 76px !important; }' },
    { hosts: ['notion.so', 'notion.site'],
      immersive: '.notion-sidebar, .notion-topbar { padding-top: 20px; box-sizing: content-box; }' },
    { hosts: ['excalidraw.com'],
      content: 'html:not(.theme--dark) body, .excalidraw-container ' +
        '{ background-color: var(--default-bg-color, #fff); }',
      immersive: '.App-menu_top { margin-top: 15px; }' },
    { hosts: ['youtube.com'],
      immersive: 'ytmusic-nav-bar { padding-top: 20px; } #masthead-container { padding-top: 12px; } ' +
        '#masthead #background { height: 68px; }' },
    { hosts: ['xiaohongshu.com'],
      immersive: '.header .logo-link { padding-top: 10px; } .header .user-info, .header-mask { padding-top: 20px; }' },
  ];

  const matchingSites = (host) => {
    const name = String(host || '').toLowerCase();
    return siteStyles.filter((site) => site.hosts.some((h) => name === h || name.endsWith('.' + h)));
  };

  const addStyle = (css, id) => {
    if (typeof window.__VYRE_INJECT_STYLE__ === 'function') return window.__VYRE_INJECT_STYLE__(css, id);
    if (!document.head || document.getElementById(id)) return;
    const style = document.createElement('style');
    style.id = id;
    style.textContent = css;
    document.head.appendChild(style);
  };

  const apply = () => {
    const rules = window.__vyreEventRules;
    const isMac = rules ? rules.isMac() : /mac/i.test(navigator.userAgent);
    const immersive = rules ? rules.hasImmersiveHeader() : false;
    const config = window.vyreConfig && typeof window.vyreConfig === 'object' ? window.vyreConfig : {};
    const sites = matchingSites(location.hostname);
    const siteStylesOn = config.site_styles !== false;
    const content = [GLOBAL];
    if (siteStylesOn) content.push(sites.map((s) => s.content || '').join('\n'));
    addStyle(content.join('\n'), 'vyre-content-style');
    if (immersive) {
      const top = isMac ? [sites.map((s) => s.immersive || '').join('\n'), DRAG_STRIP] : [DRAG_STRIP];
      addStyle(top.join('\n'), 'vyre-top-padding-style');
    }
  };

  Object.defineProperty(window, '__vyrePageStyleRules', { value: Object.freeze({ matchingSites }) });
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', apply, { once: true });
  else apply();
})();
