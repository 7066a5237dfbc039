  // ---- Link routing ----

  const AUTH_POPUP_FEATURES = 'width=1200,height=800,scrollbars=yes,resizable=yes';
  const APPLE_ID_HOST = 'appleid.apple.com';

  const opensInBrowser = (event) => (isMac() ? !!event.metaKey : !!event.ctrlKey);

  const isProtocolLink = (href) => /^(mailto|tel):/i.test(href);

  // A link click reduced to plain data: `href` is the resolved address ("" when
  // none), `rawHref` the attribute (null when absent), `download` the download
  // attribute (null when absent).
  const qualifiesForBrowser = (link) =>
    link.href !== '' &&
    typeof link.rawHref === 'string' &&
    !hasDownloadName(link.download) &&
    !shouldBypassVyreLinkHandling(link.rawHref) &&
    isHttpUrl(parseUrl(link.href));

  // Decides what a click on a link does. Actions: "stay" (the engine goes on),
  // "external", "navigate", "sign-in", "keep-in-app", "hold", "download" and
  // "engine-download".
  const classifyLinkClick = (link) => {
    const c = config();
    const target = String(link.target ?? '').toLowerCase();
    const href = typeof link.href === 'string' ? link.href : '';
    const hasAddress = href !== '' && typeof link.rawHref === 'string';
    const hasDownloadAttribute = typeof link.download === 'string';
    // A blob: or data: address lives in this page only: no browser can open
    // it, so what would go there is saved by the engine, named as it names it.
    const external = (stopPage) =>
      isSpecialDownload(href)
        ? { action: 'engine-download', url: href, filename: hasDownloadAttribute ? link.download : '' }
        : { action: 'external', url: href, stopPage };

    if (link.opensInBrowser && qualifiesForBrowser({ ...link, href })) {
      return { action: 'external', url: href, stopPage: true };
    }
    if (!hasAddress && target === '_blank') return { action: 'hold' };
    if (!hasAddress || shouldBypassVyreLinkHandling(link.rawHref) || !parseUrl(href)) return { action: 'stay' };
    if (isProtocolLink(href)) return { action: 'stay' };

    if (policy.isAuthLink(href)) return { action: 'sign-in', url: href };

    if (target === '_blank' || target === '_new') {
      if (c.force_internal_navigation === true) return { action: 'navigate', url: href };
      if (isInternalUrl(href)) return { action: 'keep-in-app', url: href };
      return external(target === '_blank');
    }
    if (isSpecialDownload(href)) {
      // The engine downloads it itself, an empty name being its to choose.
      if (hasDownloadAttribute) return { action: 'stay' };
    } else if (isDownloadRequired(href, link.download)) {
      const filename = hasDownloadName(link.download) ? link.download : getFilenameFromUrl(href);
      return { action: 'download', url: href, filename };
    }
    if (target === '' || target === '_self') {
      if (isPreviewableMedia(href) || isInternalUrl(href)) return { action: 'stay' };
      if (c.force_internal_navigation === true) return { action: 'stay' };
      return external(true);
    }
    return { action: 'stay' };
  };

  // A held "_blank" link without an address, read again once the page's own
  // handlers have run. Actions: "ignore", "navigate", "app-window", "stay",
  // "external".
  const classifyLateLink = (href) => {
    const url = parseUrl(typeof href === 'string' ? href : '');
    if (!isHttpUrl(url)) return { action: 'ignore' };
    const address = url.href;
    const c = config();
    if (c.force_internal_navigation === true || policy.isAuthLink(address)) return { action: 'navigate', url: address };
    if (isInternalUrl(address)) return { action: c.new_window === true ? 'app-window' : 'stay', url: address };
    return { action: 'external', url: address };
  };

  const linkAttribute = (element, name) => {
    try {
      const value = element.getAttribute(name);
      return typeof value === 'string' ? value : null;
    } catch (_) {
      return null;
    }
  };

  const describeLink = (link, event) => {
    const rawHref = linkAttribute(link, 'href') ?? linkAttribute(link, 'xlink:href');
    let href = '';
    if (typeof link.href === 'string') href = link.href;
    else if (rawHref !== null) href = parseUrl(rawHref, document.baseURI ?? pageAddress())?.href ?? '';
    return {
      href,
      rawHref,
      target: linkAttribute(link, 'target') ?? '',
      download: linkAttribute(link, 'download'),
      opensInBrowser: opensInBrowser(event),
    };
  };

  const closestLink = (target) => {
    if (!target || target.nodeType !== 1 || typeof target.closest !== 'function') return null;
    try {
      return target.closest('a');
    } catch (_) {
      return null;
    }
  };

  const stopEvent = (event, stopPage = true) => {
    event.preventDefault();
    if (stopPage) event.stopImmediatePropagation();
  };

  // At most one click's record: { event, link, url } (url null for a link
  // that had no address when it was clicked).
  let heldLink = null;

  // The target changes for this click only; the next task puts it back.
  const retargetForThisClick = (link) => {
    const previous = linkAttribute(link, 'target');
    link.setAttribute('target', '_self');
    setTimeout(() => {
      if (previous === null) link.removeAttribute('target');
      else link.setAttribute('target', previous);
    }, 0);
  };

  const keepInternalNewTabLinkInApp = (event, link, url) => {
    if (config().new_window === true) {
      retargetForThisClick(link);
      heldLink = { event, link, url };
    } else {
      link.setAttribute('target', '_self');
    }
  };

  // Windows this page opened under a name, which a later open may target.
  const namedWindows = new Map();

  const openWithEngine = (url, name, specs) => {
    if (!engineOpen) return null;
    if (!namesExistingTarget(name) && policy.refusesNewWindow(url, name, specs)) return null;
    const opened = engineOpen.call(window, url, name, specs);
    if (opened && typeof name === 'string' && name !== '' && !name.startsWith('_')) namedWindows.set(name, opened);
    return opened;
  };

  const openAuthNavigation = (url, name, features) => {
    const resolved = parseUrl(addressText(url), pageAddress());
    if (name === 'AppleAuthentication' || resolved?.hostname === APPLE_ID_HOST) {
      const popup = openWithEngine(url, name, features);
      if (popup) return popup;
    }
    const text = addressText(url).trim();
    if (isMac() || /linux/i.test(getDesktopPlatform())) {
      if (text !== '' && text.toLowerCase() !== 'about:blank') {
        setPageAddress(resolved ? resolved.href : text);
        return window;
      }
    }
    const popup = openWithEngine(url, name, features);
    if (popup) return popup;
    if (text !== '') setPageAddress(resolved ? resolved.href : text);
    return window;
  };

  const applyLinkDecision = (decision, event, link) => {
    switch (decision.action) {
      case 'external':
        stopEvent(event, decision.stopPage);
        handleExternalLink(decision.url);
        break;
      case 'navigate':
        stopEvent(event);
        setPageAddress(decision.url);
        break;
      case 'sign-in':
        console.log('[Vyre] Handling OAuth navigation in-app:', decision.url);
        stopEvent(event);
        if (config().new_window === true) openAuthNavigation(decision.url, '_blank', AUTH_POPUP_FEATURES);
        else setPageAddress(decision.url);
        break;
      case 'keep-in-app':
        keepInternalNewTabLinkInApp(event, link, decision.url);
        break;
      case 'hold':
        retargetForThisClick(link);
        heldLink = { event, link, url: null };
        break;
      case 'download':
        stopEvent(event);
        downloadFile(decision.url, decision.filename);
        break;
      case 'engine-download':
        stopEvent(event);
        triggerNativeDownload(decision.url, decision.filename);
        break;
      default:
        break;
    }
  };

  const detectAnchorElementClick = (event) => {
    const link = closestLink(event.target);
    if (!link || nativeDownloadAnchors.has(link)) return;
    applyLinkDecision(classifyLinkClick(describeLink(link, event)), event, link);
  };

  const handleMiddleClick = (event) => {
    if (event.button !== 1) return;
    const link = closestLink(event.target);
    if (!link || nativeDownloadAnchors.has(link)) return;
    const described = describeLink(link, event);
    if (!qualifiesForBrowser(described)) return;
    stopEvent(event);
    handleExternalLink(described.href);
  };

  const routeLateNewTabLink = (event, link) => {
    const described = describeLink(link, event);
    const decision = classifyLateLink(described.href);
    switch (decision.action) {
      case 'navigate':
        event.preventDefault();
        setPageAddress(decision.url);
        break;
      case 'app-window':
        event.preventDefault();
        openWithEngine(decision.url, '_blank');
        break;
      case 'external':
        event.preventDefault();
        handleExternalLink(decision.url);
        break;
      default:
        break;
    }
  };

  const openUnhandledBlankLink = (event) => {
    const record = heldLink;
    heldLink = null;
    if (!record || record.event !== event || event.defaultPrevented) return;
    if (record.url) {
      event.preventDefault();
      openWithEngine(record.url, '_blank');
      return;
    }
    routeLateNewTabLink(event, record.link);
  };

