  // ---- Links handed up by subframes ----

  const FRAME_LINK_TYPE = 'vyre:frame-external-link';
  const MAX_FRAME_SEARCH = 1000;
  let frameLinkOpener = null;
  let frameLinkQueue = [];

  const isFrameBelowThisWindow = (source) => {
    const pending = [window];
    let visited = 0;
    while (pending.length > 0 && visited < MAX_FRAME_SEARCH) {
      const frames = pending.shift();
      let count = 0;
      try {
        count = frames.length;
      } catch (_) {
        count = 0;
      }
      for (let i = 0; i < count; i += 1) {
        let frame = null;
        try {
          frame = frames[i];
        } catch (_) {
          frame = null;
        }
        if (!frame) continue;
        if (frame === source) return true;
        pending.push(frame);
        visited += 1;
      }
    }
    return false;
  };

  // The address a subframe may open in the system, or null.
  const frameLinkAddress = (url) => {
    const parsed = parseUrl(url);
    if (!parsed) return null;
    const allowed = ['http:', 'https:', 'mailto:', 'tel:'];
    return allowed.includes(parsed.protocol) ? parsed.href : null;
  };

  // A frame can only ever open an external address in the system: never the
  // main page, never a sign-in window.
  const frameLinkOpensExternally = (url) =>
    config().force_internal_navigation !== true && !isInternalUrl(url) && !policy.isAuthLink(url);

  // A frame's word alone opens nothing: only a user's click does, which also
  // activates the top document, and one click opens one address.
  let frameActivationUsed = false;
  const takeFrameActivation = () => {
    const activation = navigator.userActivation;
    if (!activation || !activation.isActive || frameActivationUsed) return false;
    frameActivationUsed = true;
    const release = () => {
      if (navigator.userActivation.isActive) setTimeout(release, 100);
      else frameActivationUsed = false;
    };
    setTimeout(release, 100);
    return true;
  };

  const routeFrameLink = (source, url) => {
    try {
      if (!isFrameBelowThisWindow(source)) return;
      const address = frameLinkAddress(url);
      if (!address || !takeFrameActivation()) return;
      if (frameLinkOpener) frameLinkOpener(address);
      else frameLinkQueue.push({ source, address });
    } catch (error) {
      console.error('[Vyre] Failed to route frame link:', error);
    }
  };

  const handleFrameMessage = (event) => {
    try {
      const data = event.data;
      if (!data || typeof data !== 'object' || data.type !== FRAME_LINK_TYPE || typeof data.url !== 'string') return;
      const source = event.source;
      if (!source || source === window) return;
      routeFrameLink(source, data.url);
    } catch (error) {
      console.error('[Vyre] Failed to route frame link:', error);
    }
  };

  const installFrameLinkOpener = () => {
    frameLinkOpener = (url) => {
      if (frameLinkOpensExternally(url)) handleExternalLink(url);
    };
    const queued = frameLinkQueue;
    frameLinkQueue = [];
    // The click was then; the frame must still be there now.
    for (const { source, address } of queued) if (isFrameBelowThisWindow(source)) frameLinkOpener(address);
  };

