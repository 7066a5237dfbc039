// The main page script's notification bridge: the page's Notification class,
// its delivery through the native side, tags, the tracking limit, clicks and
// the focus that stands in for a click.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

const T0 = 1_700_000_000_000;
const SHOWN = { nativeClick: false, suppressed: false };

// A page whose engine has real event targets (Node's own WHATWG EventTarget
// and Event, the standard the engine follows) and whose Date.now follows the
// fixture's fake clock. send_notification answers `outcome` at once, or, with
// `hold`, waits in page.held until the test answers it. page.focused is what
// document.hasFocus() says (false: the user is elsewhere).
const openPage = ({ url = 'https://app.example/mail/inbox', outcome = SHOWN, hold = false, native, setup } = {}) => {
  const held = [];
  const page = createPage({
    url,
    config: { url: 'https://app.example/' },
    native: native === undefined
      ? (cmd, args) => {
        if (cmd !== 'send_notification') return undefined;
        if (!hold) return typeof outcome === 'function' ? outcome(args.params) : outcome;
        return new Promise((resolve, reject) => held.push({ params: args.params, resolve, reject }));
      }
      : native,
    setup: (win, p) => {
      win.EventTarget = EventTarget;
      win.Event = Event;
      win.Date.now = () => T0 + p.clock.now;
      p.document.hasFocus = () => p.focused === true;
      if (setup) setup(win, p);
    },
  });
  page.held = held;
  page.seen = [];
  page.load('every_frame', 'event');
  return page;
};

// Records every event a notification gets as "name type", and checks its target.
const watch = (page, notification, name) => {
  for (const type of ['show', 'click', 'close', 'error']) {
    notification.addEventListener(type, (event) => {
      page.seen.push(event.target === notification ? `${name} ${type}` : `${name} ${type} on another target`);
    });
  }
  return notification;
};

const raise = (page, title, options) => watch(page, new page.window.Notification(title, options), title);

// The native commands in words; a notification is named by its title.
const commands = (page) => {
  const titles = new Map();
  return page.invocations.map(({ cmd, args }) => {
    switch (cmd) {
      case 'send_notification':
        titles.set(args.params.id, args.params.title);
        return `send ${args.params.title}`;
      case 'close_notification': return `withdraw ${titles.get(args.id) ?? args.id}`;
      case 'increment_dock_badge': return 'badge +1';
      case 'clear_dock_badge': return 'badge clear';
      case 'set_dock_badge': return `badge ${args.count}`;
      case 'set_dock_badge_label': return `badge ${args.label}`;
      default: return cmd;
    }
  });
};

const sentId = (page, title) =>
  page.invocations.find((i) => i.cmd === 'send_notification' && i.args.params.title === title)?.args.params.id;

// Lets replies arrive and runs the tasks that are due now (close events).
const flush = async (page) => {
  await page.settle();
  page.clock.advance(0);
  await page.settle();
};

const windowFocus = (page, trusted = true) =>
  page.dispatch(page.window, page.event('focus', { bubbles: false, cancelable: false }), { trusted });

// One step of a scenario, in words. Notifications are raised in the
// background unless "focused"; replies are held until "reply" or "fail".
const step = (page, text) => {
  const [verb, ...rest] = text.split(' ');
  const held = (name) => {
    const i = page.held.findIndex((h) => h.params.title === name);
    assert.ok(i >= 0, `no reply is waiting for ${name}`);
    return page.held.splice(i, 1)[0];
  };
  switch (verb) {
    case 'raise': {
      const [name, ...flags] = rest;
      page.focused = flags.includes('focused');
      const tag = flags.find((f) => f.startsWith('tag='));
      page.notes[name] = raise(page, name, tag ? { tag: tag.slice(4) } : {});
      page.focused = false;
      break;
    }
    case 'reply': {
      const [name, kind] = rest;
      held(name).resolve({ nativeClick: kind === 'native', suppressed: kind === 'suppressed' });
      break;
    }
    case 'fail': held(rest[0]).reject(new Error('Failed to dispatch notification: gone')); break;
    case 'close': page.notes[rest[0]].close(); break;
    case 'wait': page.clock.advance(Number(rest[0])); break;
    case 'click': page.click(page.document.body); break;
    case 'key': page.key('keydown', { key: 'a' }); break;
    case 'focus': windowFocus(page); break;
    case 'scripted': {
      if (rest[0] === 'click') page.document.body.click();
      else windowFocus(page, false);
      break;
    }
    case 'native': page.window.__vyreNotificationClick(sentId(page, rest[1])); break;
    default: throw new Error(`unknown step ${text}`);
  }
};

const runScenario = async (steps) => {
  const page = openPage({ hold: true });
  page.notes = {};
  for (const text of steps) {
    step(page, text);
    await flush(page);
  }
  return page;
};

test('replies, clicks, focus and interaction move each notification through its states', async () => {
  const cases = [
    // label, steps, events the notifications got, native commands
    ['only the newest notification raised in the background is clicked by a focus',
      ['raise A', 'raise B', 'reply A', 'reply B', 'focus'],
      ['A show', 'B show', 'B click'], ['send A', 'send B', 'badge +1', 'badge +1']],
    ['replies in the other order: still the newest',
      ['raise A', 'raise B', 'reply B', 'reply A', 'focus'],
      ['B show', 'A show', 'B click'], ['send A', 'send B', 'badge +1', 'badge +1']],
    ['a newer notification, not yet answered, takes the focus click away',
      ['raise A', 'reply A', 'raise B', 'focus', 'reply B'],
      ['A show', 'B show'], ['send A', 'badge +1', 'send B']],
    ['a click on the page before the focus cancels the focus click and clears the badge',
      ['raise A', 'reply A', 'click', 'focus'],
      ['A show'], ['send A', 'badge +1', 'badge clear']],
    ['so does a key-down',
      ['raise A', 'reply A', 'key', 'focus', 'key'],
      ['A show'], ['send A', 'badge +1', 'badge clear']],
    ['a notification answered after the user interacted counts as read',
      ['raise A', 'click', 'reply A', 'focus', 'key'],
      ['A show'], ['send A']],
    ['a focus 60 s after the raise still clicks',
      ['raise A', 'reply A', 'wait 60000', 'focus'],
      ['A show', 'A click'], ['send A', 'badge +1']],
    ['a focus later than 60 s clicks nothing',
      ['raise A', 'reply A', 'wait 60001', 'focus'],
      ['A show'], ['send A', 'badge +1']],
    ['the focus click fires once at most',
      ['raise A', 'reply A', 'focus', 'focus'],
      ['A show', 'A click'], ['send A', 'badge +1']],
    ['a notification whose clicks the platform reports is never clicked by a focus',
      ['raise A', 'reply A native', 'focus'],
      ['A show'], ['send A', 'badge +1']],
    ['one raised while the page has focus counts on the badge but is never clicked by a focus',
      ['raise A focused', 'reply A', 'focus', 'key'],
      ['A show'], ['send A', 'badge +1', 'badge clear']],
    ['a native click clears the pending focus click',
      ['raise A', 'raise B', 'reply A', 'reply B', 'native click A', 'focus'],
      ['A show', 'B show', 'A click'], ['send A', 'send B', 'badge +1', 'badge +1']],
    ['a native click on a notification still waiting for its reply reaches it',
      ['raise A', 'native click A', 'reply A'],
      ['A click', 'A show'], ['send A', 'badge +1']],
    ['closing the pending notification leaves nothing for the focus',
      ['raise A', 'reply A', 'close A', 'focus', 'close A'],
      ['A show', 'A close'], ['send A', 'badge +1', 'withdraw A']],
    ['closed before its reply: withdrawn again after the reply, never shown',
      ['raise A', 'close A', 'reply A', 'focus'],
      ['A close'], ['send A', 'withdraw A', 'withdraw A']],
    ['replaced by its tag before its reply: the same',
      ['raise A tag=t', 'raise B tag=t', 'reply A', 'reply B'],
      ['A close', 'B show'], ['send A', 'withdraw A', 'send B', 'withdraw A', 'badge +1']],
    ['suppressed: no event, no click target, and the next key clears the badge the other window raised',
      ['raise A', 'reply A suppressed', 'focus', 'native click A', 'close A', 'key'],
      [], ['send A', 'badge clear']],
    ['suppressed after the user interacted: nothing to clear',
      ['raise A', 'key', 'reply A suppressed', 'key'],
      [], ['send A']],
    ['a failed delivery is an error event and forgets the notification',
      ['raise A', 'fail A', 'native click A', 'focus', 'close A', 'key'],
      ['A error'], ['send A']],
    ['a failure after a close changes nothing',
      ['raise A', 'close A', 'fail A'],
      ['A close'], ['send A', 'withdraw A']],
    ['a page script clicking or focusing is no user interaction',
      ['raise A', 'reply A', 'scripted click', 'scripted focus', 'focus', 'key'],
      ['A show', 'A click'], ['send A', 'badge +1', 'badge clear']],
  ];
  for (const [label, steps, events, sent] of cases) {
    const page = await runScenario(steps);
    assert.deepEqual(page.seen, events, label);
    assert.deepEqual(commands(page), sent, label);
    assert.deepEqual(page.errors, [], label);
  }
});

test('replies that are not a well-formed outcome count as shown, with no native clicks', async () => {
  const outcomes = [undefined, null, 'suppressed', 7, {}, { suppressed: 'true' }, { suppressed: 1, nativeClick: 1 }];
  for (const outcome of outcomes) {
    const page = openPage({ outcome });
    raise(page, 'A');
    await flush(page);
    windowFocus(page);
    assert.deepEqual(page.seen, ['A show', 'A click'], JSON.stringify(outcome));
    assert.deepEqual(commands(page), ['send A', 'badge +1'], JSON.stringify(outcome));
  }
});

test('a notification with the tag of a live one replaces it', async () => {
  const page = openPage();
  const first = raise(page, 'first', { tag: 'chat' });
  raise(page, 'other tag', { tag: 'mail' });
  raise(page, 'untagged');
  raise(page, 'untagged too', { tag: '' });
  await flush(page);
  const second = raise(page, 'second', { tag: 'chat' });
  await flush(page);

  assert.deepEqual(page.seen.filter((e) => !e.endsWith(' show')), ['first close']);
  assert.deepEqual(commands(page).filter((c) => c.startsWith('withdraw')), ['withdraw first']);
  assert.equal(page.window.__vyreNotificationClick(sentId(page, 'first')), false, 'a replaced one is no click target');
  assert.equal(page.window.__vyreNotificationClick(sentId(page, 'second')), true);
  assert.deepEqual(page.seen.slice(-1), ['second click']);
  first.close();
  second.close();
  await flush(page);
  assert.deepEqual(commands(page).filter((c) => c.startsWith('withdraw')), ['withdraw first', 'withdraw second']);
});

test('a close handler that raises the same tag runs after the replacement has finished', async () => {
  const page = openPage();
  const first = raise(page, 'first', { tag: 'chat' });
  first.onclose = () => raise(page, 'again', { tag: 'chat' });
  await flush(page);
  raise(page, 'second', { tag: 'chat' });
  await flush(page);
  await flush(page);
  const live = ['first', 'second', 'again'].filter((t) => page.window.__vyreNotificationClick(sentId(page, t)));
  assert.deepEqual(live, ['again']);
  assert.deepEqual(commands(page).filter((c) => c.startsWith('withdraw')), ['withdraw first', 'withdraw second']);
});

test('at most 200 notifications are tracked: each one beyond closes the oldest', async () => {
  const page = openPage();
  const all = [];
  for (let i = 1; i <= 202; i += 1) {
    all.push(raise(page, `n${i}`));
    await flush(page);
  }
  assert.deepEqual(page.seen.filter((e) => e.endsWith(' close')), ['n1 close', 'n2 close']);
  assert.deepEqual(commands(page).filter((c) => c.startsWith('withdraw')), ['withdraw n1', 'withdraw n2']);
  const clickable = (title) => page.window.__vyreNotificationClick(sentId(page, title));
  assert.deepEqual(['n1', 'n2', 'n3', 'n202'].map(clickable), [false, false, true, true]);

  // A closed one frees its place: the next raise evicts nothing.
  all[100].close();
  raise(page, 'n203');
  await flush(page);
  const withdrawn = commands(page).filter((c) => c.startsWith('withdraw'));
  assert.deepEqual(withdrawn, ['withdraw n1', 'withdraw n2', 'withdraw n101']);
  assert.equal(clickable('n3'), true);
});

test('the native side clicks a live notification by its id; anything else does nothing', async () => {
  const page = openPage();
  const n = raise(page, 'A');
  let handled = 0;
  n.onclick = function onclick(event) {
    handled += this === n && event.type === 'click' ? 1 : 100;
  };
  await flush(page);
  const id = sentId(page, 'A');
  const inputs = [
    [id, true], [id, true], // it stays live
    [id.toUpperCase(), false], [` ${id}`, false], [`${id}x`, false], ['', false], ['vyre-1-', false],
    [undefined, false], [null, false], [1, false], [{ toString: () => id }, false], [[id], false],
    [Symbol('id'), false],
  ];
  for (const [input, clicked] of inputs) {
    const label = typeof input === 'symbol' ? 'symbol' : String(input);
    assert.equal(page.window.__vyreNotificationClick(input), clicked, label);
  }
  assert.equal(handled, 2);
  assert.deepEqual(page.seen, ['A show', 'A click', 'A click']);
  n.close();
  assert.equal(page.window.__vyreNotificationClick(id), false);
});

test('ids are "vyre-", the sequence number, "-" and up to 8 base-36 digits of a random fraction', () => {
  const { notificationId } = openPage().window.__vyreEventRules;
  const cases = [
    [1, 0.5, 'vyre-1-i'],
    [2, 0.123456789, `vyre-2-${(0.123456789).toString(36).slice(2, 10)}`],
    [3, 0, 'vyre-3-'],
    [4, 1, 'vyre-4-'],
    [5, -0.5, 'vyre-5-'],
    [6, NaN, 'vyre-6-'],
    [7, '0.5', 'vyre-7-'],
  ];
  for (const [sequence, fraction, id] of cases) assert.equal(notificationId(sequence, fraction), id, String(fraction));

  const page = openPage();
  for (let i = 0; i < 20; i += 1) new page.window.Notification('x');
  const ids = page.invocations.map((inv) => inv.args.params.id);
  ids.forEach((sent, i) => assert.match(sent, new RegExp(`^vyre-${i + 1}-[0-9a-z]{0,8}$`)));
  assert.equal(new Set(ids).size, ids.length);
});

test('a notification takes its fields from the title and options, with defaults for the rest', () => {
  const read = (n) => Object.fromEntries(
    ['title', 'body', 'tag', 'data', 'dir', 'lang', 'silent', 'requireInteraction', 'timestamp', 'icon']
      .map((name) => [name, n[name]]),
  );
  const DEFAULTS = {
    title: '', body: '', tag: '', data: null, dir: 'auto', lang: '', silent: false, requireInteraction: false,
    timestamp: T0, icon: '',
  };
  const data = { thread: 7 };
  const throwing = new Proxy({}, { get() { throw new Error('page getter'); } });
  const cases = [
    // label, title, options, fields that differ from the defaults
    ['no arguments', undefined, undefined, {}],
    ['everything given', 'Hi', {
      body: 'text', tag: 't', data, dir: 'rtl', lang: 'fr', silent: true, requireInteraction: true,
      timestamp: 1234, icon: 'https://cdn.example/i.png',
    }, {
      title: 'Hi', body: 'text', tag: 't', data, dir: 'rtl', lang: 'fr', silent: true, requireInteraction: true,
      timestamp: 1234, icon: 'https://cdn.example/i.png',
    }],
    ['null options are absent', 'Hi', {
      body: null, tag: null, data: null, dir: null, lang: null, silent: null, timestamp: null, icon: null,
    }, { title: 'Hi' }],
    ['options that are no object', 'Hi', 'body', { title: 'Hi' }],
    ['null options object', 'Hi', null, { title: 'Hi' }],
    ['values converted to text and flags', 42, { body: 7, tag: false, silent: 'yes', requireInteraction: 0 },
      { title: '42', body: '7', tag: 'false', silent: true }],
    ['a null title is the text null', null, {}, { title: 'null' }],
    ['a title that cannot be text', Symbol('t'), { body: { toString() { throw new Error('page'); } } }, {}],
    ['an unknown direction', 'Hi', { dir: 'sideways' }, { title: 'Hi' }],
    ['time stamps that are no time', 'Hi', { timestamp: -5 }, { title: 'Hi' }],
    ['time stamp not finite', 'Hi', { timestamp: Infinity }, { title: 'Hi' }],
    ['time stamp as text, fraction dropped', 'Hi', { timestamp: '99.9' }, { title: 'Hi', timestamp: 99 }],
    ['getters that throw', 'Hi', throwing, { title: 'Hi' }],
  ];
  for (const [label, title, options, fields] of cases) {
    const page = openPage();
    const n = new page.window.Notification(title, options);
    assert.deepEqual(read(n), { ...DEFAULTS, ...fields }, label);
    const { params } = page.invocations[0].args;
    assert.deepEqual({ ...params, id: undefined }, {
      id: undefined, title: n.title, body: n.body, icon: n.icon, silent: n.silent,
    }, label);
  }
});

test('icons resolve against the base address; an address with a scheme goes as given', () => {
  const { resolveNotificationIcon } = openPage().window.__vyreEventRules;
  const PAGE = 'https://app.example/mail/inbox?folder=1';
  const BASE = 'https://cdn.example/assets/';
  const cases = [
    // icon, base address, sent
    ['/i.png', PAGE, 'https://app.example/i.png'],
    ['/i.png', BASE, 'https://cdn.example/i.png'],
    ['i.png', PAGE, 'https://app.example/mail/i.png'],
    ['i.png', BASE, 'https://cdn.example/assets/i.png'],
    ['../i.png', BASE, 'https://cdn.example/i.png'],
    ['?v=2', PAGE, 'https://app.example/mail/inbox?v=2'],
    ['//img.example/i.png', PAGE, 'https://img.example/i.png'],
    ['https://img.example/a b.png', BASE, 'https://img.example/a b.png'],
    ['data:image/png;base64,AAAA', BASE, 'data:image/png;base64,AAAA'],
    ['HTTP://IMG.EXAMPLE/i.png', BASE, 'HTTP://IMG.EXAMPLE/i.png'],
    ['', BASE, ''],
    [undefined, BASE, ''],
    [null, BASE, ''],
    ['i.png', 'about:blank', ''],
    ['i.png', undefined, ''],
    ['i.png', 42, ''],
    [{ toString: () => 'i.png' }, BASE, 'https://cdn.example/assets/i.png'],
  ];
  for (const [icon, base, sent] of cases) {
    assert.equal(resolveNotificationIcon(icon, base), sent, `${icon} against ${base}`);
  }
});

test('a live page resolves icons against its <base> element, read when each notification is raised', () => {
  const page = openPage({ url: 'https://app.example/mail/inbox' });
  const icons = [];
  const send = (icon) => {
    const n = new page.window.Notification('x', { icon });
    icons.push([n.icon, page.invocations.at(-1).args.params.icon]);
  };
  send('/a.png');
  send('b.png');
  page.element('base', { href: 'https://cdn.example/assets/' }, page.document.head);
  send('/a.png');
  send('b.png');
  send('https://img.example/c.png');
  assert.deepEqual(icons, [
    ['https://app.example/a.png', 'https://app.example/a.png'],
    ['https://app.example/mail/b.png', 'https://app.example/mail/b.png'],
    ['https://cdn.example/a.png', 'https://cdn.example/a.png'],
    ['https://cdn.example/assets/b.png', 'https://cdn.example/assets/b.png'],
    ['https://img.example/c.png', 'https://img.example/c.png'],
  ]);
});

test('the handler properties hold one function each, apart from addEventListener listeners', async () => {
  const page = openPage();
  const { Notification } = page.window;
  for (const name of ['onclick', 'onclose', 'onshow', 'onerror']) {
    const d = Object.getOwnPropertyDescriptor(Notification.prototype, name);
    assert.equal(typeof d.get, 'function', name);
    assert.equal(d.enumerable && d.configurable, true, name);
  }
  const n = new Notification('A');
  const calls = [];
  const shared = () => calls.push('shared');
  const first = () => calls.push('first');
  n.addEventListener('click', shared);
  assert.equal(n.onclick, null);
  n.onclick = first;
  assert.equal(n.onclick, first);
  n.onclick = shared;                       // replaces first
  n.onshow = 'not a function';
  assert.equal(n.onshow, null);
  await flush(page);
  page.window.__vyreNotificationClick(sentId(page, 'A'));
  assert.deepEqual(calls, ['shared', 'shared']);
  n.onclick = null;                         // the listener added directly stays
  page.window.__vyreNotificationClick(sentId(page, 'A'));
  assert.deepEqual(calls, ['shared', 'shared', 'shared']);
  assert.equal(n.onclick, null);
});

test('permission is granted unless the page sets another, and requestPermission reports it', async () => {
  const page = openPage();
  const { Notification } = page.window;
  const d = Object.getOwnPropertyDescriptor(Notification, 'permission');
  assert.equal(d.enumerable && d.configurable && typeof d.get === 'function', true);
  const ask = async (callback) => {
    const answered = [];
    const result = await Notification.requestPermission(callback ?? ((p) => answered.push(p)));
    return [result, ...answered];
  };
  assert.equal(Notification.permission, 'granted');
  assert.deepEqual(await ask(), ['granted', 'granted']);
  for (const [value, after] of [['denied', 'denied'], ['bogus', 'denied'], [5, 'denied'], ['default', 'default']]) {
    Notification.permission = value;
    assert.equal(Notification.permission, after, String(value));
  }
  assert.deepEqual(await ask(), ['default', 'default']);
  assert.equal(await Notification.requestPermission('not a function'), 'default');
  assert.equal(await Notification.requestPermission(() => { throw new Error('page callback'); }), 'default');
  assert.match(page.logText(), /^\[Vyre\] Notification permission callback failed:/m);
});

test('the bridge installs at document start in the main frame, as replaceable properties', () => {
  const page = openPage();
  assert.equal(page.document.readyState, 'loading');
  const { window } = page;
  const targets = [[window, 'Notification'], [window, '__vyreNotificationClick'],
    [window.navigator, 'setAppBadge'], [window.navigator, 'clearAppBadge']];
  for (const [target, name] of targets) {
    const d = Object.getOwnPropertyDescriptor(target, name);
    assert.equal(typeof d.value, 'function', name);
    assert.equal(d.writable && d.configurable, true, name);
  }
  assert.equal(window.Notification.name, 'VyreNotification');
  const n = new window.Notification('A');
  assert.equal(n instanceof window.Notification && n instanceof EventTarget, true);
  assert.equal(Object.keys(n).length, 0, 'the id stays hidden');
});

test('without the native handle or the event constructors, and in subframes, the page keeps its own APIs', () => {
  const own = function Notification() {};
  const keep = (win) => { win.Notification = own; };
  const variants = [
    ['no native handle', () => openPage({ native: false, setup: keep })],
    ['no EventTarget', () => openPage({ setup: (win) => { keep(win); delete win.EventTarget; } })],
    ['no Event', () => openPage({ setup: (win) => { keep(win); win.Event = undefined; } })],
    ['a subframe', () => {
      const top = createPage({ config: {} });
      const frame = createPage({ url: 'https://ads.example/', parent: top, native: true, setup: (win) => {
        keep(win);
        win.EventTarget = EventTarget;
        win.Event = Event;
      } });
      frame.load('every_frame', 'event');
      return frame;
    }],
  ];
  for (const [label, open] of variants) {
    const page = open();
    assert.equal(page.window.Notification, own, label);
    assert.equal('__vyreNotificationClick' in page.window, false, label);
    assert.equal('setAppBadge' in page.window.navigator, false, label);
  }
});

test('a property the engine refuses to redefine stays the page\'s; the rest of the bridge installs', async () => {
  const own = function Notification() {};
  const page = openPage({
    setup: (win) => Object.defineProperty(win, 'Notification', { value: own, writable: false, configurable: false }),
  });
  assert.equal(page.window.Notification, own);
  assert.match(page.logText('warn'), /^\[Vyre\] Keeping the page's own Notification:/m);
  assert.equal(typeof page.window.__vyreNotificationClick, 'function');
  await page.window.navigator.setAppBadge(2);
  assert.deepEqual(commands(page), ['badge 2']);
});

test('where EventTarget cannot be constructed, notifications are fragments with the class prototype', async () => {
  const fragments = [];
  const page = openPage({
    setup: (win, p) => {
      const Illegal = function EventTarget() { throw new TypeError('Illegal constructor'); };
      Illegal.prototype = EventTarget.prototype;
      Object.setPrototypeOf(Illegal, EventTarget);
      win.EventTarget = Illegal;
      p.document.createDocumentFragment = () => {
        const fragment = new EventTarget();
        fragments.push(fragment);
        return fragment;
      };
    },
  });
  const n = raise(page, 'A', { body: 'b' });
  assert.deepEqual(fragments, [n]);
  assert.equal(n instanceof page.window.Notification, true);
  assert.equal(n.body, 'b');
  await flush(page);
  page.window.__vyreNotificationClick(sentId(page, 'A'));
  assert.deepEqual(page.seen, ['A show', 'A click']);
});

test('malformed calls from the page get the negative answer and never throw', async () => {
  const page = openPage();
  const { Notification } = page.window;
  const proto = Notification.prototype;
  const calls = [
    () => Notification('called without new'),
    () => new Notification(Symbol('title'), new Proxy({}, { get() { throw new Error('page'); } })),
    () => proto.close.call(undefined),
    () => proto.close.call({}),
    () => proto.close.call(proto),
    () => { proto.onclick = () => {}; },
    () => Object.getOwnPropertyDescriptor(proto, 'onclick').set.call(null, () => {}),
    () => Object.getOwnPropertyDescriptor(proto, 'title').get.call({}),
    () => page.window.__vyreNotificationClick(),
    () => page.window.__vyreNotificationClick(Symbol('id')),
  ];
  for (const call of calls) assert.doesNotThrow(call, String(call));
  assert.equal(proto.onclick, null);
  await flush(page);
  assert.deepEqual(page.errors, []);
  assert.deepEqual(commands(page), ['send called without new', 'send ', 'badge +1', 'badge +1']);
});

test('a withdrawal the native side refuses is logged and changes nothing else', async () => {
  const page = openPage({
    native: (cmd) => {
      if (cmd === 'close_notification') throw new Error('Failed to withdraw notification: no main thread');
      return cmd === 'send_notification' ? SHOWN : undefined;
    },
  });
  const n = raise(page, 'A');
  await flush(page);
  n.close();
  await flush(page);
  assert.deepEqual(page.seen, ['A show', 'A close']);
  assert.match(page.logText('error'), /^\[Vyre\] Failed to withdraw notification: Error: Failed to withdraw/m);
});
