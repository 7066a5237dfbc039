// The main page script's badge bridge: the Badging API on the Dock badge
// commands, and the automatic badge that unread notifications raise.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

// A page with real event targets (Node's WHATWG ones). send_notification
// answers page.outcome; `badge` answers the badge commands (default: at once).
const openPage = ({ badge } = {}) => {
  const page = createPage({
    url: 'https://app.example/inbox',
    config: { url: 'https://app.example/' },
    native: (cmd, args) => {
      if (cmd === 'send_notification') return page.outcome;
      return badge ? badge(cmd, args) : undefined;
    },
    setup: (win, p) => {
      win.EventTarget = EventTarget;
      win.Event = Event;
      p.document.hasFocus = () => false;
    },
  });
  page.outcome = { nativeClick: false, suppressed: false };
  page.load('every_frame', 'event');
  return page;
};

const commands = (page) => page.invocations.map(({ cmd, args }) => {
  switch (cmd) {
    case 'send_notification': return `send ${args.params.title}`;
    case 'increment_dock_badge': return 'badge +1';
    case 'clear_dock_badge': return 'badge clear';
    case 'set_dock_badge': return `badge ${args.count}`;
    case 'set_dock_badge_label': return `badge ${args.label}`;
    default: return cmd;
  }
});

const settle = async (page) => {
  await page.settle();
  await page.settle();
};

test('setAppBadge shows a dot, a whole count up to 99999, or clears; anything but a number rejects', async () => {
  const cases = [
    // arguments, command sent ('' for none), or the rejection
    [[], 'badge •'],
    [[undefined], 'badge •'],
    [[1], 'badge 1'],
    [[3.7], 'badge 3'],
    [[99999], 'badge 99999'],
    [[100000], 'badge 99999'],
    [[1e9], 'badge 99999'],
    [[Number.MAX_VALUE], 'badge 99999'],
    [[0.9], 'badge clear'],
    [[0], 'badge clear'],
    [[-0], 'badge clear'],
    [[-1], 'badge clear'],
    [[-1e9], 'badge clear'],
    [['3'], 'rejects'],
    [[NaN], 'rejects'],
    [[Infinity], 'rejects'],
    [[-Infinity], 'rejects'],
    [[null], 'rejects'],
    [[{}], 'rejects'],
    [[3n], 'rejects'],
    [[new Number(3)], 'rejects'],
    [[Symbol('3')], 'rejects'],
  ];
  for (const [args, expected] of cases) {
    const page = openPage();
    const label = args.length === 0 ? '()' : String(typeof args[0] === 'symbol' ? 'symbol' : args[0]);
    let outcome;
    try {
      outcome = await page.window.navigator.setAppBadge(...args);
    } catch (error) {
      assert.equal(error instanceof page.window.TypeError, true, label);
      assert.equal(error.message, 'Badge count must be a finite number.', label);
      assert.deepEqual(commands(page), [], label);
      assert.equal(expected, 'rejects', label);
      continue;
    }
    assert.equal(outcome, undefined, label);
    assert.deepEqual(commands(page), [expected], label);
  }
});

test('the rule behind setAppBadge gives the command, its arguments and who manages the badge', () => {
  const { appBadgeRequest } = openPage().window.__vyreEventRules;
  const plain = (value) => JSON.parse(JSON.stringify(value));
  assert.deepEqual(plain(appBadgeRequest(undefined)),
    { cmd: 'set_dock_badge_label', args: { label: '•' }, pageManaged: true });
  assert.deepEqual(plain(appBadgeRequest(12.5)), { cmd: 'set_dock_badge', args: { count: 12 }, pageManaged: true });
  assert.deepEqual(plain(appBadgeRequest(-3)), { cmd: 'clear_dock_badge', pageManaged: false });
  assert.deepEqual(plain(appBadgeRequest('3')), { error: 'Badge count must be a finite number.' });
});

test('the badge promises settle when the command completes, and a failed command still resolves them', async () => {
  const held = [];
  const page = openPage({ badge: () => new Promise((resolve, reject) => held.push({ resolve, reject })) });
  const states = [];
  const track = (promise) => {
    const state = { settled: 'pending' };
    promise.then((value) => { state.settled = `resolved ${value}`; }, () => { state.settled = 'rejected'; });
    states.push(state);
  };
  track(page.window.navigator.setAppBadge(4));
  track(page.window.navigator.clearAppBadge());
  await settle(page);
  assert.deepEqual(states.map((s) => s.settled), ['pending', 'pending']);
  held[0].resolve();
  held[1].reject(new Error('Failed to dispatch dock badge update: gone'));
  await settle(page);
  assert.deepEqual(states.map((s) => s.settled), ['resolved undefined', 'resolved undefined']);
});

test('badge command failures are ignored: nothing is logged and nothing escapes', async () => {
  const page = openPage({ badge: () => { throw new Error('Failed to dispatch dock badge update: gone'); } });
  new page.window.Notification('A');
  await settle(page);
  page.key('keydown', { key: 'a' });
  await page.window.navigator.setAppBadge(2);
  await page.window.navigator.setAppBadge();
  await page.window.navigator.clearAppBadge();
  await settle(page);
  assert.deepEqual(commands(page), ['send A', 'badge +1', 'badge clear', 'badge 2', 'badge •', 'badge clear']);
  assert.equal(page.logText(), '');
});

// Steps: "raise A" (shown), "copy A" (another window showed it: suppressed),
// "key", "click", "set <JSON>" (setAppBadge), "dot", "clear" (clearAppBadge).
const runBadge = async (steps) => {
  const page = openPage();
  for (const text of steps) {
    const [verb, arg] = text.split(' ');
    page.outcome = { nativeClick: false, suppressed: verb === 'copy' };
    if (verb === 'raise' || verb === 'copy') new page.window.Notification(arg);
    else if (verb === 'key') page.key('keydown', { key: 'a' });
    else if (verb === 'click') page.click(page.document.body);
    else if (verb === 'set') page.window.navigator.setAppBadge(JSON.parse(arg)).catch(() => {});
    else if (verb === 'dot') page.window.navigator.setAppBadge();
    else if (verb === 'clear') page.window.navigator.clearAppBadge();
    else throw new Error(`unknown step ${text}`);
    await settle(page);
  }
  return commands(page);
};

test('the badge moves between neutral, automatic and page-managed', async () => {
  const cases = [
    // label, steps, commands sent
    ['unread notifications count until the user interacts; one clear, then nothing',
      ['raise A', 'raise B', 'key', 'key', 'raise C', 'click', 'click'],
      ['send A', 'badge +1', 'send B', 'badge +1', 'badge clear', 'send C', 'badge +1', 'badge clear']],
    ['after setAppBadge(5) notifications leave the badge alone and interaction does not clear it',
      ['set 5', 'raise A', 'key', 'click'],
      ['badge 5', 'send A']],
    ['until clearAppBadge',
      ['set 5', 'raise A', 'clear', 'raise B', 'key'],
      ['badge 5', 'send A', 'badge clear', 'send B', 'badge +1', 'badge clear']],
    ['or setAppBadge(0)',
      ['set 5', 'set 0', 'raise A', 'key'],
      ['badge 5', 'badge clear', 'send A', 'badge +1', 'badge clear']],
    ['the dot is the page\'s badge too',
      ['dot', 'raise A', 'key'],
      ['badge •', 'send A']],
    ['setAppBadge over an automatic badge takes it over',
      ['raise A', 'set 2', 'key'],
      ['send A', 'badge +1', 'badge 2']],
    ['clearAppBadge over an automatic badge leaves nothing for the next key',
      ['raise A', 'clear', 'key'],
      ['send A', 'badge +1', 'badge clear']],
    ['a rejected count changes nothing',
      ['raise A', 'set "3"', 'set null', 'key'],
      ['send A', 'badge +1', 'badge clear']],
    ['a copy that another window showed is cleared by the next key without being counted here',
      ['copy A', 'key', 'key'],
      ['send A', 'badge clear']],
    ['while the page manages the badge a copy leaves nothing to clear',
      ['set 4', 'copy A', 'key'],
      ['badge 4', 'send A']],
  ];
  for (const [label, steps, sent] of cases) assert.deepEqual(await runBadge(steps), sent, label);
});
