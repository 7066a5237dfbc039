import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)';

// The engine's mutation records are the page's to give: notify() hands the
// live observers one record per target, as the engine would after a change.
const findPage = (options = {}) => {
  const observers = new Set();
  const page = createPage({
    config: { enable_find: true },
    ...options,
    setup: (win, p) => {
      win.MutationObserver = class {
        constructor(callback) { this.callback = callback; this.on = false; observers.add(this); }
        observe() { this.on = true; }
        disconnect() { this.on = false; }
        takeRecords() { return []; }
      };
      if (options.setup) options.setup(win, p);
    },
  });
  page.notify = (...targets) => {
    for (const o of observers) if (o.on) o.callback(targets.map((target) => ({ type: 'childList', target })));
  };
  page.load('find', 'event');
  page.find = page.window.vyreFind;
  page.panel = () => page.document.getElementById('vyre-find-panel');
  page.counter = () => page.panel().querySelector('[data-vyre-find-counter]').textContent;
  page.status = () => page.panel().querySelector('[data-vyre-find-status]').textContent;
  page.field = () => page.panel().querySelector('input');
  page.marks = () => page.document.querySelectorAll('mark[data-vyre-find]');
  page.active = () => page.document.querySelector('mark[data-vyre-find-active]');
  return page;
};

// Every node under the body but the panel, with its text, so that a test can
// tell that the very same nodes came back, not only the same markup.
const snapshot = (page) => {
  const out = [];
  const walk = (node) => {
    for (const child of node.childNodes) {
      if (child === page.panel()) continue;
      out.push({ node: child, text: child.nodeType === 3 ? child.data : child.localName });
      walk(child);
    }
  };
  walk(page.document.body);
  return out;
};
const assertSameNodes = (after, before) => {
  assert.deepEqual(after.map((n) => n.text), before.map((n) => n.text));
  after.forEach((n, i) => assert.ok(n.node === before[i].node, `node ${i} ("${n.text}") is another one`));
};

describe('match limits', () => {
  const cases = [
    // [text, query, counter, status, matchCount, truncated]
    ['ab '.repeat(1500), 'ab', '1/1000+', '', 1000, true],
    ['ab '.repeat(1000), 'ab', '1/1000', '', 1000, false],
    ['aaa', 'aa', '1/1', '', 1, false],
    ['aaaa', 'aa', '1/2', '', 2, false],
    ['Apple APPLE apple', 'aPPle', '1/3', '', 3, false],
    ['nothing here', 'zebra', '0/0', 'No results', 0, false],
    ['nothing here', '', '0/0', '', 0, false],
  ];
  for (const [text, query, counter, status, count, truncated] of cases) {
    it(`"${text.slice(0, 12)}…" for "${query}" -> ${counter}`, () => {
      const page = findPage();
      page.element('p').textContent = text;
      page.find.open();
      const state = page.find.search(query);
      assert.equal(page.counter(), counter);
      assert.equal(page.status(), status);
      assert.equal(state.matchCount, count);
      assert.equal(state.truncated, truncated);
      assert.equal(state.activeIndex, count > 0 ? 0 : -1);
      assert.equal(page.marks().length, count);
    });
  }

  it('counts matches across elements, but not one split by an element', () => {
    const page = findPage();
    const p = page.element('p');
    p.append('one cat, ');
    page.element('b', {}, p).textContent = 'two cat';
    p.append(', ca');
    page.element('i', {}, p).textContent = 't';
    page.find.open();
    assert.equal(page.find.search('cat').matchCount, 2);
  });
});

describe('wrap-around', () => {
  it('next past the last goes to the first, previous before the first to the last', () => {
    const page = findPage();
    page.element('p').textContent = 'x1 x2 x3';
    page.find.open();
    page.find.search('x');
    const steps = [
      ['next', 1, '2/3'], ['next', 2, '3/3'], ['next', 0, '1/3'], ['previous', 2, '3/3'], ['previous', 1, '2/3'],
    ];
    for (const [how, index, counter] of steps) {
      assert.equal(page.find[how]().activeIndex, index, how);
      assert.equal(page.counter(), counter);
      assert.equal(page.document.querySelectorAll('mark[data-vyre-find-active]').length, 1);
      assert.equal(page.active(), page.marks()[index]);
    }
  });

  it('with no matches nothing moves', () => {
    const page = findPage();
    page.element('p').textContent = 'abc';
    page.find.open();
    page.find.search('zzz');
    assert.equal(page.find.next().activeIndex, -1);
    assert.equal(page.find.previous().activeIndex, -1);
    assert.equal(page.counter(), '0/0');
  });

  it('text typed but not yet searched is searched before the step', () => {
    const page = findPage();
    page.element('p').textContent = 'q q q';
    page.find.open();
    page.field().value = 'q';
    assert.deepEqual([page.find.next().activeIndex, page.find.getState().query], [1, 'q']);
  });
});

describe('skipped contexts', () => {
  const contexts = [
    ['script', (p) => p.element('script').textContent = 'needle'],
    ['style', (p) => p.element('style').textContent = 'needle'],
    ['noscript', (p) => p.element('noscript').textContent = 'needle'],
    ['input', (p) => p.element('input').textContent = 'needle'],
    ['textarea', (p) => p.element('textarea').textContent = 'needle'],
    ['option in select', (p) => p.element('option', {}, p.element('select')).textContent = 'needle'],
    ['contenteditable', (p) => p.element('span', {}, p.element('div', { contenteditable: 'true' })).textContent = 'needle'],
    ['hidden property', (p) => { const d = p.element('div'); d.hidden = true; p.element('b', {}, d).textContent = 'needle'; }],
    ['aria-hidden', (p) => p.element('b', {}, p.element('div', { 'aria-hidden': 'true' })).textContent = 'needle'],
  ];
  for (const [name, add] of contexts) {
    it(`never looks inside ${name}`, () => {
      const page = findPage();
      page.element('p').textContent = 'one needle';
      add(page);
      page.find.open();
      assert.equal(page.find.search('needle').matchCount, 1);
    });
  }

  it('never finds its own panel', () => {
    const page = findPage();
    page.element('p').textContent = 'x';
    page.find.open();
    assert.equal(page.find.search('x').matchCount, 1);
  });

  it('finds nothing when the body itself is hidden', () => {
    const page = findPage();
    page.element('p').textContent = 'needle';
    page.document.body.setAttribute('aria-hidden', 'true');
    assert.equal(page.find.search('needle').matchCount, 0);
  });
});

describe('case folding', () => {
  // "İ" lowers to two units; the marks must still hold the text matched.
  const cases = [
    ['İİ match', 'match', ['match']],
    ['İstanbul and İstanbul', 'İSTANBUL', ['İstanbul', 'İstanbul']],
    ['İi İi', 'i', ['İ', 'i', 'İ', 'i']],
    ['Straße, STRASSE, straße', 'STRAßE', ['Straße', 'straße']],
    ['ẞ and ß', 'ß', ['ẞ', 'ß']],
    ['a😀b😀c İ c', 'c', ['c', 'c']],
  ];
  for (const [text, query, marked] of cases) {
    it(`"${text}" for "${query}"`, () => {
      const page = findPage();
      page.element('p').textContent = text;
      page.find.open();
      page.find.search(query);
      assert.deepEqual(page.marks().map((m) => m.textContent), marked);
      page.find.close();
      assert.equal(page.document.body.querySelector('p').textContent, text);
    });
  }
});

describe('closing', () => {
  it('gives back the very text nodes the page had, split as the page split them', () => {
    const page = findPage();
    const p = page.element('p');
    p.append('cab ', 'abc', '');
    page.element('b', {}, p).textContent = 'ab';
    page.find.open();
    const before = snapshot(page);
    page.find.search('ab');
    assert.equal(page.marks().length, 3);
    page.find.close();
    assertSameNodes(snapshot(page), before);
    assert.equal(page.marks().length, 0);
    const state = page.find.getState();
    assert.deepEqual([state.isOpen, state.matchCount, state.activeIndex, state.query], [false, 0, -1, 'ab']);
  });

  it('keeps what the page wrote into a mark', () => {
    const page = findPage();
    page.element('p').textContent = 'one two';
    page.find.open();
    page.find.search('two');
    page.marks()[0].firstChild.data = 'TWO!';
    page.find.close();
    assert.equal(page.document.body.querySelector('p').textContent, 'one TWO!');
    assert.equal(page.document.body.querySelector('p').childNodes.length, 1);
  });
});

describe('the engine\'s highlights', () => {
  const withHighlights = () => findPage({
    setup: (win) => {
      win.Highlight = class { constructor(...ranges) { this.ranges = ranges; this.priority = 0; } };
      win.CSS = { highlights: new Map() };
      win.document.createRange = () => ({
        setStart(node, offset) { this.node = node; this.start = offset; },
        setEnd(node, offset) { this.end = offset; },
      });
    },
  });

  it('leave the page\'s nodes alone and follow the active match', () => {
    const page = withHighlights();
    page.element('p').textContent = 'İ ab ab';
    page.find.open();
    const before = snapshot(page);
    page.find.search('ab');
    const all = page.window.CSS.highlights.get('vyre-find-match');
    assert.deepEqual(all.ranges.map((r) => [r.start, r.end]), [[2, 4], [5, 7]]);
    assert.equal(page.window.CSS.highlights.get('vyre-find-active').ranges[0], all.ranges[0]);
    page.find.next();
    assert.equal(page.window.CSS.highlights.get('vyre-find-active').ranges[0], all.ranges[1]);
    assertSameNodes(snapshot(page), before);
    page.find.close();
    assert.equal(page.window.CSS.highlights.size, 0);
  });
});

describe('keys', () => {
  const shortcut = (init) => ({ ctrlKey: false, shiftKey: false, altKey: false, metaKey: false, ...init });
  const cases = [
    [{ key: 'f', ctrlKey: true }, 'open'],
    [{ key: 'F', ctrlKey: true }, 'open'],
    [{ key: 'F', ctrlKey: true, shiftKey: true }, ''],
    [{ key: 'g', ctrlKey: true }, 'next'],
    [{ key: 'G', ctrlKey: true, shiftKey: true }, 'previous'],
    [{ key: 'f', ctrlKey: true, altKey: true }, ''],
    [{ key: 'f', ctrlKey: true, metaKey: true }, ''],
    [{ key: 'f', metaKey: true }, ''],
    [{ key: 'f' }, ''],
  ];
  const linux = findPage();
  for (const [init, action] of cases) {
    it(`${JSON.stringify(init)} -> "${action}"`, () => {
      assert.equal(linux.find.getFindShortcutAction(shortcut(init)), action);
    });
  }

  it('take no keys on a Mac', () => {
    const mac = findPage({ userAgent: MAC, platform: 'MacIntel' });
    assert.equal(mac.find.getFindShortcutAction(shortcut({ key: 'f', ctrlKey: true })), '');
    assert.equal(mac.key('keydown', { key: 'f', ctrlKey: true }).defaultPrevented, false);
    assert.equal(mac.panel(), null);
  });

  it('Ctrl+F opens, Ctrl+G and Ctrl+Shift+G step, Enter, Shift+Enter and Escape in the field', () => {
    const page = findPage();
    page.element('p').textContent = 'k k k';
    assert.equal(page.key('keydown', { key: 'f', ctrlKey: true }).defaultPrevented, true);
    assert.equal(page.find.getState().isOpen, true);
    assert.equal(page.panel().getAttribute('data-visible'), 'true');
    page.clock.advance(16);
    assert.equal(page.document.activeElement, page.field());
    page.find.search('k');
    page.key('keydown', { key: 'g', ctrlKey: true });
    assert.equal(page.counter(), '2/3');
    page.key('keydown', { key: 'G', ctrlKey: true, shiftKey: true });
    page.key('keydown', { key: 'G', ctrlKey: true, shiftKey: true });
    assert.equal(page.counter(), '3/3');
    const seen = [];
    page.window.addEventListener('keydown', (e) => seen.push(e.key));
    for (const [init, counter] of [[{ key: 'Enter' }, '1/3'], [{ key: 'Enter', shiftKey: true }, '3/3']]) {
      assert.equal(page.key('keydown', init, page.field()).defaultPrevented, true);
      assert.equal(page.counter(), counter);
    }
    page.key('keydown', { key: 'Escape' }, page.field());
    assert.deepEqual(seen, [], 'the field\'s keys went on to the page');
    assert.equal(page.find.getState().isOpen, false);
    assert.equal(page.panel().hasAttribute('data-visible'), false);
  });

  it('Escape closes the panel wherever the focus is in the page, unless the page takes it', () => {
    const page = findPage();
    page.element('p').textContent = 'k k';
    const button = () => page.panel().querySelector('button[title="Find Next"]');
    const places = [['a button of the panel', button], ['the page', () => page.document.body]];
    for (const [where, target] of places) {
      page.find.open();
      page.find.search('k');
      assert.equal(page.key('keydown', { key: 'Escape' }, target()).defaultPrevented, true, where);
      assert.equal(page.find.getState().isOpen, false, where);
      assert.equal(page.marks().length, 0, where);
    }
    page.find.open();
    page.document.body.addEventListener('keydown', (e) => { if (e.key === 'Escape') e.preventDefault(); });
    page.key('keydown', { key: 'Escape' }, page.document.body);
    assert.equal(page.find.getState().isOpen, true);
  });

  it('a page that takes Ctrl+F itself keeps it', () => {
    const page = findPage();
    page.document.body.addEventListener('keydown', (e) => e.preventDefault());
    page.key('keydown', { key: 'f', ctrlKey: true });
    assert.equal(page.panel(), null);
  });
});

describe('searching as the user types and as the page changes', () => {
  it('typing searches 120 ms after the last key', () => {
    const page = findPage();
    page.element('p').textContent = 'word';
    page.find.open();
    page.field().value = 'wor';
    page.dispatch(page.field(), page.event('input'));
    page.clock.advance(100);
    page.field().value = 'word';
    page.dispatch(page.field(), page.event('input'));
    page.clock.advance(119);
    assert.equal(page.find.getState().query, '');
    page.clock.advance(1);
    assert.deepEqual([page.find.getState().query, page.counter()], ['word', '1/1']);
  });

  it('content added while open is found 120 ms later; changes in the panel or while closed are not', () => {
    const page = findPage();
    const p = page.element('p');
    p.textContent = 'new';
    page.find.open();
    page.find.search('new');
    p.append(' new');
    page.notify(p);
    page.clock.advance(119);
    assert.equal(page.find.getState().matchCount, 1);
    page.clock.advance(1);
    assert.equal(page.find.getState().matchCount, 2);

    p.append(' new');
    page.notify(page.panel().querySelector('[data-vyre-find-counter]'));
    page.clock.advance(500);
    assert.equal(page.find.getState().matchCount, 2, 'a change inside the panel searched again');

    page.find.close();
    page.notify(p);
    page.clock.advance(500);
    assert.equal(page.find.getState().matchCount, 0);
    assert.equal(page.marks().length, 0);
  });

  it('a change of the page while the user types searches for what was typed', () => {
    const page = findPage();
    const p = page.element('p');
    p.textContent = 'wor word';
    page.find.open();
    page.find.search('wor');
    page.field().value = 'word';
    page.dispatch(page.field(), page.event('input'));
    page.clock.advance(60);
    page.notify(p);
    page.clock.advance(120);
    assert.deepEqual([page.find.getState().query, page.counter()], ['word', '1/1']);
  });

  // Without the engine's ranges the place of a match is its position.
  it('the page searched again stays on the match stepped to, or the one nearest', () => {
    const page = findPage();
    const p = page.element('p');
    p.textContent = 'x1 x2 x3';
    page.find.open();
    page.find.search('x');
    page.find.next();
    const changes = [['x1 x2 x3 x4', '2/4'], ['x1', '1/1'], ['none', '0/0'], ['x1 x2', '1/2']];
    for (const [text, counter] of changes) {
      p.textContent = text;
      page.notify(p);
      page.clock.advance(120);
      assert.equal(page.counter(), counter, text);
      assert.equal(page.active(), page.marks()[page.find.getState().activeIndex] ?? null, text);
    }
    page.find.search('x2');
    assert.equal(page.counter(), '1/1', 'another search starts at its first match');
  });

  it('opening again searches for the text the field kept', () => {
    const page = findPage();
    page.element('p').textContent = 'kept kept';
    page.find.open();
    page.field().value = 'kept';
    page.find.close();
    assert.equal(page.find.open().matchCount, 2);
  });
});

it('runs once, and only in the top frame', () => {
  const top = findPage();
  top.load('find');
  top.key('keydown', { key: 'f', ctrlKey: true });
  assert.equal(top.document.querySelectorAll('#vyre-find-panel').length, 1);
  const frame = createPage({ parent: top, url: 'https://app.example/frame' }).load('find');
  assert.equal(frame.window.vyreFind, undefined);
});
