// Paints the window's title bar in the colour along the page's top edge, so
// that the bar reads as part of the page.
(() => {
  'use strict';
  if (window.top !== window.self) return;
  if ('__vyreTitleBarColor' in window) return;
  Object.defineProperty(window, '__vyreTitleBarColor', { value: true });

  const SAMPLE_POINTS = [0.25, 0.5, 0.75];
  const MIN_ALPHA = 128;
  const DELAY = 150;
  const POLL = 1500;

  let lastSent = '';
  let pending = null;
  let warned = false;
  let probe = null;

  const context = () => {
    if (probe) return probe;
    try {
      const canvas = document.createElement('canvas');
      canvas.width = 1;
      canvas.height = 1;
      probe = canvas.getContext('2d', { willReadFrequently: true });
    } catch (_) {
      probe = null;
    }
    return probe;
  };

  // Whatever colour syntax the engine knows, through one painted pixel.
  const colorOf = (value) => {
    const text = value === undefined || value === null ? '' : String(value).trim();
    if (text === '' || text.toLowerCase() === 'transparent') return null;
    const ctx = context();
    if (!ctx) return null;
    try {
      ctx.clearRect(0, 0, 1, 1);
      ctx.fillStyle = 'rgba(0, 0, 0, 0)';
      ctx.fillStyle = text;
      ctx.fillRect(0, 0, 1, 1);
      const [red, green, blue, alpha] = ctx.getImageData(0, 0, 1, 1).data;
      if (alpha < MIN_ALPHA) return null;
      return { red, green, blue };
    } catch (_) {
      return null;
    }
  };

  const key = (c) => (c ? `${c.red},${c.green},${c.blue}` : '');

  const backgroundAt = (x) => {
    let el = null;
    try {
      el = document.elementFromPoint(x, 0);
    } catch (_) {
      el = null;
    }
    for (; el; el = el.parentElement) {
      let style = null;
      try {
        style = window.getComputedStyle(el);
      } catch (_) {
        style = null;
      }
      const color = style ? colorOf(style.backgroundColor) : null;
      if (color) return color;
    }
    return null;
  };

  const pageTopColor = () => {
    const width = Number(window.innerWidth) || 0;
    if (width <= 0) return null;
    const samples = SAMPLE_POINTS.map((share) => backgroundAt(Math.floor(width * share)));
    for (let i = 0; i < samples.length; i += 1) {
      if (!samples[i]) continue;
      for (let j = i + 1; j < samples.length; j += 1) {
        if (key(samples[i]) === key(samples[j])) return samples[i];
      }
    }
    return samples[1];
  };

  const themeColor = () => {
    let tags = [];
    try {
      tags = [...document.querySelectorAll('meta[name="theme-color"]')];
    } catch (_) {
      tags = [];
    }
    for (const tag of tags) {
      const media = tag.getAttribute('media');
      if (media) {
        try {
          if (!window.matchMedia(media).matches) continue;
        } catch (_) {
          continue;
        }
      }
      const color = colorOf(tag.getAttribute('content'));
      if (color) return color;
    }
    return null;
  };

  const sample = () => {
    if (pending !== null) {
      clearTimeout(pending);
      pending = null;
    }
    const color = pageTopColor() || themeColor();
    if (!color || key(color) === lastSent) return;
    const native = window.__VYRE_NATIVE__;
    if (!native || !native.core || typeof native.core.invoke !== 'function') return;
    lastSent = key(color);
    const warn = (error) => {
      if (warned) return;
      warned = true;
      console.warn('[Vyre] Failed to color the title bar:', error);
    };
    try {
      Promise.resolve(native.core.invoke('set_title_bar_color', color)).catch(warn);
    } catch (error) {
      warn(error);
    }
  };

  const schedule = () => {
    if (pending !== null) return;
    pending = setTimeout(sample, DELAY);
  };

  const start = () => {
    sample();
    if (typeof MutationObserver === 'function') {
      const observer = new MutationObserver(schedule);
      const options = { attributes: true, attributeFilter: ['class', 'style', 'data-theme'] };
      if (document.documentElement) observer.observe(document.documentElement, options);
      if (document.body) observer.observe(document.body, options);
    }
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') schedule();
    });
    for (const type of ['load', 'resize', 'popstate', 'hashchange']) window.addEventListener(type, schedule);
    // Back from the back-forward cache, the bar still shows the page left:
    // this page's colour is due again even though it was the last one sent.
    window.addEventListener('pageshow', (event) => {
      if (!event.persisted) return;
      lastSent = '';
      sample();
    });
    try {
      const query = window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)');
      if (query && typeof query.addEventListener === 'function') query.addEventListener('change', schedule);
    } catch (_) {}
    // Pages that repaint their header without touching the root or the body.
    setInterval(() => {
      if (document.visibilityState !== 'hidden') schedule();
    }, POLL);
  };

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
  else start();
})();
