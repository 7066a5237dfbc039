  // ---- window.open ----

  const pageOriginAndPath = () => {
    try {
      return `${window.location.origin}${window.location.pathname}`;
    } catch (_) {
      return pageAddress();
    }
  };

  // Whether `name` names a frame of this page, a window it opened, or this
  // window: the engine loads there, as browsers do. Keywords and names the
  // platform reserves ("_" first) name none.
  const namesExistingTarget = (name) => {
    if (typeof name !== 'string' || name === '' || name.startsWith('_')) return false;
    const opened = namedWindows.get(name);
    if (opened && !opened.closed) return true;
    return policy.namesFrameBelow(window, name);
  };

  // Decides what a window.open call does. Actions: "engine" (the engine's own
  // function with `args`), "navigate" (returns the window), "external"
  // (returns null), "sign-in", and "popup" (with `otherwise` for an engine
  // that gives no window).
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

