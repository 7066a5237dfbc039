import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

// What a 2-D canvas makes of a fill style: the syntaxes these tests use;
// anything else leaves the fill as it was, as the engine does.
const NAMED = { white: [255, 255, 255, 255], blue: [0, 0, 255, 255], red: [255, 0, 0, 255], black: [0, 0, 0, 255] };
const parseFill = (text) => {
  const t = String(text).trim().toLowerCase();
  if (NAMED[t]) return NAMED[t];
  let m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/.exec(t);
  if (m) return [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16), 255];
  m = /^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([\d.]+)\s*)?\)$/.exec(t);
  if (m) return [+m[1], +m[2], +m[3], Math.round((m[4] === undefined ? 1 : +m[4]) * 255)];
  return null;
};

// A page whose top edge shows `top(x)` (an element) at each x, with the
// system's colour scheme under the test's control.
const barPage = ({ width = 1200, systemDark = false, native = () => null, build } = {}) => {
  const scheme = { dark: systemDark };
  let pixel = [0, 0, 0, 0];
  const page = createPage({
    native,
    setup: (window) => {
      window.innerWidth = width;
      window.matchMedia = (query) => ({
        get matches() { return query.includes('dark') ? scheme.dark : !scheme.dark; },
        media: query,
        addEventListener() {},
        removeEventListener() {},
      });
      const doc = window.document;
      const createElement = doc.createElement.bind(doc);
      doc.createElement = (tag) => {
        const el = createElement(tag);
        if (String(tag).toLowerCase() !== 'canvas') return el;
        let fill = [0, 0, 0, 0];
        el.getContext = () => ({
          clearRect() { pixel = [0, 0, 0, 0]; },
          set fillStyle(value) { const c = parseFill(value); if (c) fill = c; },
          get fillStyle() { return fill; },
          fillRect() { pixel = fill[3] === 0 ? pixel : fill; },
          getImageData: () => ({ data: pixel }),
        });
        return el;
      };
      doc.elementFromPoint = (x) => (page.top ? page.top(x) : null);
    },
  });
  page.top = null;
  if (build) build(page);
  page.sent = () => page.invocations.filter((i) => i.cmd === 'set_title_bar_color').map((i) => i.args);
  return page;
};

// Three bands across the top: left, middle and right thirds.
const bands = (page, left, middle, right) => {
  const make = (color) => {
    const el = page.element('div');
    if (color !== null) el.style.backgroundColor = color;
    return el;
  };
  const els = [make(left), make(middle), make(right)];
  const width = page.window.innerWidth;
  page.top = (x) => els[Math.min(2, Math.floor((x / width) * 3))];
};

const start = (page) => {
  page.load('native_handle', 'title_bar_color');
  page.contentLoaded();
  return page;
};

describe('title-bar colour sampling', () => {
  const cases = [
    ['two of three agree', ['white', 'blue', 'white'], { red: 255, green: 255, blue: 255 }],
    ['three different: the middle one', ['red', 'blue', 'white'], { red: 0, green: 0, blue: 255 }],
    ['hex and rgb() are the same colour', ['#102030', 'white', 'rgb(16, 32, 48)'], { red: 16, green: 32, blue: 48 }],
    ['a faint colour does not count', ['rgba(255, 0, 0, 0.4)', 'blue', 'rgba(255, 0, 0, 0.4)'], { red: 0, green: 0, blue: 255 }],
    ['alpha 128 counts', ['rgba(255, 0, 0, 0.502)', 'blue', 'rgba(255, 0, 0, 0.502)'], { red: 255, green: 0, blue: 0 }],
    ['an unknown value is no colour', ['nonsense', 'black', 'nonsense'], { red: 0, green: 0, blue: 0 }],
  ];
  for (const [name, [l, m, r], expected] of cases) {
    it(name, () => {
      const page = barPage();
      bands(page, l, m, r);
      start(page);
      assert.deepEqual(page.sent(), [expected]);
    });
  }

  it('walks up to the first ancestor with a background', () => {
    const page = barPage();
    page.document.body.style.backgroundColor = '#202124';
    const inner = page.element('span');
    inner.style.backgroundColor = 'transparent';
    page.top = () => inner;
    start(page);
    assert.deepEqual(page.sent(), [{ red: 32, green: 33, blue: 36 }]);
  });

  it('a transparent top falls back to the theme-color tag; a media tag counts only while it matches', () => {
    const build = (p) => {
      p.top = () => p.document.body;
      p.element('meta', { name: 'theme-color', media: '(prefers-color-scheme: dark)', content: '#000000' }, p.document.head);
      p.element('meta', { name: 'theme-color', content: 'transparent' }, p.document.head);
      p.element('meta', { name: 'theme-color', content: '#ff0000' }, p.document.head);
    };
    assert.deepEqual(start(barPage({ build })).sent(), [{ red: 255, green: 0, blue: 0 }]);
    assert.deepEqual(start(barPage({ systemDark: true, build })).sent(), [{ red: 0, green: 0, blue: 0 }]);
  });

  it('no colour anywhere, or no width, sends nothing', () => {
    assert.deepEqual(start(barPage({ build: (p) => { p.top = () => p.document.body; } })).sent(), []);
    assert.deepEqual(start(barPage({ width: 0, build: (p) => bands(p, 'red', 'red', 'red') })).sent(), []);
  });

  it('repeated samples of the same colour send once; a change is sent after 150 ms, bursts merged', () => {
    const page = barPage();
    bands(page, 'white', 'white', 'white');
    start(page);
    page.clock.advance(1500 * 3);
    assert.equal(page.sent().length, 1);
    bands(page, 'blue', 'blue', 'blue');
    page.window.dispatchEvent(page.event('resize', { bubbles: false }));
    page.window.dispatchEvent(page.event('hashchange', { bubbles: false }));
    page.clock.advance(149);
    assert.equal(page.sent().length, 1);
    page.clock.advance(1);
    assert.deepEqual(page.sent(), [{ red: 255, green: 255, blue: 255 }, { red: 0, green: 0, blue: 255 }]);
  });

  it('a page back from the back-forward cache sends its colour again; a fresh page show does not', () => {
    const page = barPage();
    bands(page, 'white', 'white', 'white');
    start(page);
    const show = (persisted) =>
      page.window.dispatchEvent(page.event('pageshow', { bubbles: false, cancelable: false, persisted }));
    show(false);
    assert.equal(page.sent().length, 1);
    show(true);
    assert.deepEqual(page.sent(), [{ red: 255, green: 255, blue: 255 }, { red: 255, green: 255, blue: 255 }]);
  });

  it('the poll catches a repainted header, and rests while the page is hidden', () => {
    const page = barPage();
    bands(page, 'white', 'white', 'white');
    start(page);
    page.document.visibilityState = 'hidden';
    bands(page, 'red', 'red', 'red');
    page.clock.advance(1500 * 4);
    assert.equal(page.sent().length, 1);
    page.document.visibilityState = 'visible';
    page.clock.advance(1500 + 150);
    assert.deepEqual(page.sent().at(-1), { red: 255, green: 0, blue: 0 });
  });

  it('a refusal warns once and the refused colour is not sent again', async () => {
    const page = barPage({ native: () => Promise.reject(new Error('not allowed')) });
    bands(page, 'white', 'white', 'white');
    start(page);
    await page.settle();
    bands(page, 'red', 'red', 'red');
    page.clock.advance(1650);
    await page.settle();
    bands(page, 'white', 'white', 'white');
    page.clock.advance(1650);
    await page.settle();
    assert.equal(page.sent().length, 3);
    assert.equal(page.logs.filter((l) => l.text.startsWith('[Vyre] Failed to color the title bar:')).length, 1);
  });
});
