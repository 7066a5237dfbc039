import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

// A page with the system's colour scheme and attribute watching under the
// test's control.
const themedPage = ({ systemDark = false, config = {}, before } = {}) => {
  const scheme = { dark: systemDark, listeners: [] };
  const observers = [];
  const page = createPage({
    config,
    native: () => null,
    setup: (window) => {
      window.matchMedia = (query) => ({
        get matches() { return query === '(prefers-color-scheme: dark)' && scheme.dark; },
        media: query,
        addEventListener: (type, fn) => { if (type === 'change') scheme.listeners.push(fn); },
        removeEventListener() {},
      });
      window.MutationObserver = class {
        constructor(callback) { this.callback = callback; this.targets = []; observers.push(this); }
        observe(target, options) { this.targets.push({ target, options }); }
        disconnect() {}
      };
    },
  });
  if (before) before(page);
  page.load('theme');
  page.contentLoaded();
  page.clock.advance(500);
  // An attribute of the root or the body changed, as the engine reports it.
  page.touched = (el) => {
    for (const o of observers) if (o.targets.some((t) => t.target === el)) o.callback([{ target: el }]);
  };
  page.switchSystem = (dark) => {
    scheme.dark = dark;
    for (const fn of scheme.listeners) fn({ matches: dark });
  };
  page.sent = () => page.invocations.filter((i) => i.cmd === 'update_theme_mode').map((i) => i.args.mode);
  page.observers = observers;
  return page;
};

describe('page theme', () => {
  it('a root that turns dark on a light system sends dark after 200 ms, and system when it stops', () => {
    const page = themedPage();
    assert.deepEqual(page.sent(), []);
    page.document.documentElement.classList.add('dark');
    page.touched(page.document.documentElement);
    page.clock.advance(199);
    assert.deepEqual(page.sent(), []);
    page.clock.advance(1);
    assert.deepEqual(page.sent(), ['dark']);
    page.document.documentElement.classList.remove('dark');
    page.touched(page.document.documentElement);
    page.clock.advance(200);
    assert.deepEqual(page.sent(), ['dark', 'system']);
  });

  it('each change restarts the wait', () => {
    const page = themedPage();
    page.document.body.setAttribute('data-theme', 'dark');
    page.touched(page.document.body);
    page.clock.advance(150);
    page.touched(page.document.body);
    page.clock.advance(150);
    assert.deepEqual(page.sent(), []);
    page.clock.advance(50);
    assert.deepEqual(page.sent(), ['dark']);
  });

  it('on a dark system a dark page sends nothing, then light when it turns light', () => {
    const page = themedPage({ systemDark: true, before: (p) => p.document.body.classList.add('dark') });
    assert.deepEqual(page.sent(), []);
    page.document.body.classList.remove('dark');
    page.document.body.classList.add('light');
    page.touched(page.document.body);
    page.clock.advance(200);
    assert.deepEqual(page.sent(), ['light']);
  });

  const marks = [
    ['root class', (p, m) => p.document.documentElement.classList.add(m)],
    ['body class', (p, m) => p.document.body.classList.add(m)],
    ['root data-theme', (p, m) => p.document.documentElement.setAttribute('data-theme', m)],
    ['body data-theme', (p, m) => p.document.body.setAttribute('data-theme', m)],
    ['root color-scheme', (p, m) => p.document.documentElement.style.setProperty('color-scheme', m)],
  ];
  for (const [name, mark] of marks) {
    it(`reads the ${name}`, () => {
      assert.deepEqual(themedPage({ before: (p) => mark(p, 'dark') }).sent(), ['dark']);
      assert.deepEqual(themedPage({ systemDark: true, before: (p) => mark(p, 'light') }).sent(), ['light']);
    });
  }

  it('dark and light markers together count as dark', () => {
    const page = themedPage({
      before: (p) => {
        p.document.documentElement.classList.add('light');
        p.document.body.setAttribute('data-theme', 'dark');
      },
    });
    assert.deepEqual(page.sent(), ['dark']);
  });

  it('a system switch updates at once; the same mode twice is sent once', () => {
    const page = themedPage({ before: (p) => p.document.body.classList.add('dark') });
    assert.deepEqual(page.sent(), ['dark']);
    page.switchSystem(true);
    page.touched(page.document.body);
    page.clock.advance(1000);
    assert.deepEqual(page.sent(), ['dark']);
  });

  it('descendants are not watched: only the root and the body', () => {
    const page = themedPage();
    const targets = page.observers.flatMap((o) => o.targets);
    assert.deepEqual(targets.map((t) => t.target), [page.document.documentElement, page.document.body]);
    for (const t of targets) {
      assert.equal(t.options.subtree, undefined);
      assert.deepEqual([...t.options.attributeFilter].sort(), ['class', 'data-theme', 'style']);
    }
  });

  it('a window forced dark runs nothing', () => {
    const page = themedPage({ config: { dark_mode: true }, before: (p) => p.document.body.classList.add('light') });
    assert.deepEqual(page.sent(), []);
    assert.equal(page.observers.length, 0);
  });
});
