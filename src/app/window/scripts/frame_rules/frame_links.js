  // What the frame had at its start: the link rules and its own window.open.
  frameLinks({
    normalizePopupUrl, requestsPopupWindow, refusesNewWindow, namesFrameBelow, opensSignInPopups,
    createInternalUrlMatcher, handleProtocolLinkClick, previousOpen,
  }) {
    const MESSAGE_TYPE = 'vyre:frame-external-link';
    const EXTERNAL_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);
    const POPUP_SCHEMES = new Set(['http:', 'https:']);
    const LINK_TARGETS_HANDLED = new Set(['_blank', '_new', '_self']);
    const PROTOCOL_LINK = /^(?:mailto|tel):/i;

    const config = window.vyreConfig !== null && typeof window.vyreConfig === 'object' ? window.vyreConfig : {};
    const isInternalUrl = createInternalUrlMatcher(config.internal_url_regex);
    const isInternal = (href) => isInternalUrl(href, config.url);

    // Looked up on every call: it is an assignable property of the sign-in rules.
    const isAuthPopup = (href, name) => {
      const test = window.isAuthPopup;
      try {
        return typeof test === 'function' && Boolean(test(href, name));
      } catch (_) {
        return false;
      }
    };

    const resolve = (text, schemes) => {
      const trimmed = text.trim();
      if (trimmed === '' || trimmed.startsWith('#')) return null;
      try {
        const url = new URL(text, document.baseURI);
        return schemes.has(url.protocol) ? url.href : null;
      } catch (_) {
        return null;
      }
    };

    const externalDestination = (raw, name) => {
      if (config.force_internal_navigation === true) return null;
      if (typeof raw !== 'string') return null;
      const href = resolve(raw, EXTERNAL_SCHEMES);
      if (href === null || isAuthPopup(href, name) || isInternal(href)) return null;
      return href;
    };

    const asText = (value) => {
      try {
        return String(value);
      } catch (_) {
        return null;
      }
    };

    const popupDestination = (raw, name, features) => {
      if (!opensSignInPopups() || !requestsPopupWindow(name, features)) return null;
      const text = asText(raw);
      const href = text === null ? null : resolve(text, POPUP_SCHEMES);
      if (href === null) return null;
      if (isAuthPopup(href, name)) return href;
      if (config.new_window !== true && isInternal(href)) return href;
      return null;
    };

    const forwardToTop = (href) => {
      try {
        window.top.postMessage({ type: MESSAGE_TYPE, url: href }, '*');
      } catch (error) {
        console.error('[Vyre] Failed to hand a frame link to the top page:', error);
      }
    };

    // No name is the same as "_blank".
    const isBlankName = (name) => {
      if (name === undefined || name === null) return true;
      const text = asText(name);
      return text !== null && (text === '' || text.toLowerCase() === '_blank');
    };

    // Where a window.open call goes: its own popup first, else the top page
    // (external) or the engine (null external).
    const routeOf = (url, name, features) => {
      const address = normalizePopupUrl(url);
      const popup = popupDestination(address, name, features);
      // A named frame may already exist; only the engine keeps its window object.
      if (!isBlankName(name) && !requestsPopupWindow(name, features)) return { popup, external: null };
      return { popup, external: externalDestination(address, name) };
    };

    // Windows this frame opened under a name, which a later open may target.
    const namedWindows = new Map();
    const namesExistingTarget = (name) => {
      const opened = namedWindows.get(name);
      return (opened !== undefined && !opened.closed) || namesFrameBelow(window.top, name);
    };

    // A request the program would turn down is never handed to the engine,
    // which would build a window for it first.
    const openWithEngine = (url, name, features, args) => {
      let refused = false;
      try {
        refused = !namesExistingTarget(name) && refusesNewWindow(url, name, features);
      } catch (error) {
        console.error('[Vyre] Failed to judge window.open in a frame:', error);
      }
      if (refused) return null;
      const opened = previousOpen.apply(window, args);
      if (opened && typeof name === 'string' && name !== '' && !name.startsWith('_')) namedWindows.set(name, opened);
      return opened;
    };

    const open = (url, name, features, args) => {
      let route = { popup: null, external: null };
      try {
        route = routeOf(url, name, features);
      } catch (error) {
        console.error('[Vyre] Failed to route window.open in a frame:', error);
      }
      if (route.popup !== null) {
        const opened = openWithEngine(route.popup, name, features, [route.popup, name, features]);
        if (opened) return opened;
      }
      if (route.external === null) return openWithEngine(url, name, features, args);
      forwardToTop(route.external);
      return null;
    };

    const protocolClick = (event) => handleProtocolLinkClick(event, forwardToTop);

    // A frame of another site saves nothing on its own, as browsers have it: a
    // download link clicked by its script, with no click of the user's, is not
    // followed. First in line, as this script runs before the frame's own.
    const isCrossOrigin = () => {
      try {
        return typeof window.top.location.href !== 'string';
      } catch (_) {
        return true;
      }
    };
    const refuseUnaskedDownload = (event) => {
      try {
        const activation = navigator.userActivation;
        if (!activation || activation.isActive || !isCrossOrigin()) return;
        let node = event.target;
        if (node && node.nodeType === 3) node = node.parentNode;
        const link = node && typeof node.closest === 'function' ? node.closest('a[download]') : null;
        if (link) event.preventDefault();
      } catch (error) {
        console.error('[Vyre] Failed to check a frame download:', error);
      }
    };

    const forwardLink = (event) => {
      try {
        let node = event.target;
        if (node && node.nodeType === 3) node = node.parentNode;
        const link = node && typeof node.closest === 'function' ? node.closest('a[href]') : null;
        if (!link || link.hasAttribute('download')) return;
        const target = (link.getAttribute('target') || '').trim().toLowerCase();
        if (target !== '' && !LINK_TARGETS_HANDLED.has(target)) return;

        const href = externalDestination(link.getAttribute('href'), '');
        // Mail and telephone links wait for the page's own handlers.
        if (href === null || PROTOCOL_LINK.test(href)) return;
        event.preventDefault();
        event.stopImmediatePropagation();
        forwardToTop(href);
      } catch (error) {
        console.error('[Vyre] Failed to route a frame link:', error);
      }
    };

    return { open, protocolClick, refuseUnaskedDownload, forwardLink };
  },
