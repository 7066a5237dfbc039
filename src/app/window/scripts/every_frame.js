// What every frame gets before its own scripts, as little as the start of a
// frame allows: the rules by which it judges links and popups (popup
// addresses, sized-popup requests, the new windows the program turns down
// before the engine builds them, the site's root domain, the internal-address
// test, clicks on mail and telephone links), the sign-in rules that keep
// sign-in flows inside the app, and in a subframe the bridge that hands its
// external links up to the top page (which opens them in the system browser)
// and opens its sized sign-in popups as real popups with the frame as opener.
//
// The rules are plain assignable globals, read by the main page script, so a
// site's own script may widen or narrow a test. Each set is built at its first
// call from the frame rules, which the web process makes only then: most
// frames never judge a link, and a page of many frames would pay for every
// one's rules while it loads.
(() => {
  'use strict';
  if ('__VYRE_FRAME_SCRIPTS__' in window) return;
  Object.defineProperty(window, '__VYRE_FRAME_SCRIPTS__', { value: true });

  // Taken now, before the frame's own code could replace a global.
  const rules = Object.getOwnPropertyDescriptor(window, '__VYRE_FRAME_RULES__');
  if (!rules || typeof rules.get !== 'function') {
    console.error('[Vyre] Frame rules missing; links and popups stay with the page');
    return;
  }
  const lazily = (make) => {
    let built = null;
    return (name) => (...args) => {
      if (built === null) built = make();
      return built[name](...args);
    };
  };

  const link = lazily(() => rules.get().linkPolicy());
  const linkRules = {
    normalizePopupUrl: link('normalizePopupUrl'),
    requestsPopupWindow: link('requestsPopupWindow'),
    refusesNewWindow: link('refusesNewWindow'),
    namesFrameBelow: link('namesFrameBelow'),
    opensSignInPopups: link('opensSignInPopups'),
    getRootDomain: link('getRootDomain'),
    createInternalUrlMatcher: link('createInternalUrlMatcher'),
    handleProtocolLinkClick: link('handleProtocolLinkClick'),
  };
  Object.assign(window, linkRules);

  const signIn = lazily(() => rules.get().signIn(linkRules.getRootDomain));
  window.matchesAuthUrl = signIn('matchesAuthUrl');
  window.isAuthLink = signIn('isAuthLink');
  window.isAuthPopup = signIn('isAuthPopup');

  // The top frame's links are the main page script's.
  if (window.top === window.self) return;
  const previousOpen = window.open;
  let router = null;
  const route = () => {
    if (router === null) router = rules.get().frameLinks({ ...linkRules, previousOpen });
    return router;
  };
  window.open = function open(url, name, features) {
    return route().open(url, name, features, arguments);
  };
  window.addEventListener('click', (event) => route().protocolClick(event), false);
  window.addEventListener('click', (event) => route().refuseUnaskedDownload(event), true);
  document.addEventListener('click', (event) => route().forwardLink(event), true);
})();
