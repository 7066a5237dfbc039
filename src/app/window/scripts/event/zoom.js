  // ---- Zoom ----

  const ZOOM_KEY = 'htmlZoom';
  const ZOOM_STEP = 10;
  const ZOOM_MIN = 30;
  const ZOOM_MAX = 200;

  const zoomPercent = (zoom) => {
    let value;
    try {
      value = Number.parseFloat(String(zoom));
    } catch (_) {
      value = NaN;
    }
    return Number.isFinite(value) ? value : 100;
  };

  const readStoredZoom = () => {
    try {
      const stored = window.localStorage.getItem(ZOOM_KEY);
      return typeof stored === 'string' && stored !== '' ? stored : null;
    } catch (_) {
      return null;
    }
  };

  const setZoom = (zoom) => {
    const percent = zoomPercent(zoom);
    invoke('set_zoom', { percent }).catch(ignore);
    try {
      window.localStorage.setItem(ZOOM_KEY, `${percent}%`);
    } catch (_) {
      // The zoom still applies; it is only not remembered.
    }
  };

  const clampZoom = (percent) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, percent));

  // The base is brought into range first: a stored zoom outside it (set
  // through setZoom) would otherwise need several presses to show a change.
  const steppedZoom = (delta) => clampZoom(clampZoom(zoomPercent(readStoredZoom() ?? '100%')) + delta);

  const zoomIn = () => setZoom(steppedZoom(ZOOM_STEP));
  const zoomOut = () => setZoom(steppedZoom(-ZOOM_STEP));

  const applyDefaultZoom = () => {
    try {
      const stored = readStoredZoom();
      if (stored !== null) {
        setZoom(stored);
        return;
      }
      const configured = config().zoom;
      if (configured !== undefined && configured !== null && Number(configured) !== 0 && Number(configured) !== 100) {
        setZoom(`${configured}%`);
      }
    } catch (error) {
      console.error('[Vyre] Failed to apply the page zoom:', error);
    }
  };

