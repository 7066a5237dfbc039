import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { apiSource as source, extensionWorld, plain } from './support/extension_world.mjs';

const INFO = {
  id: 'reader', baseUrl: 'webkit-extension://reader/', contentScript: false,
  manifest: { name: 'Reader', permissions: ['storage', 'https://a.example/*'] },
  messages: { greeting: 'Hello \u00011, from \u00012', plain: 'Cost $5' },
  uiLocale: 'de_AT', uiLanguage: 'de-AT',
};

// A world with the channel: `answer(request)` gives the native reply text
// (or throws for none); every request is kept.
const world = ({ info = INFO, answer = () => JSON.stringify({ ok: true, value: null }), post = true, globals = {} } = {}) =>
  extensionWorld({ info, reply: answer, post, globals });

describe('the channel', () => {
  it('names the call and its arguments, and resolves with the value', async () => {
    const { w, sent } = world({ answer: () => JSON.stringify({ ok: true, value: { count: 3 } }) });
    assert.deepEqual(plain(await w.browser.storage.local.get('count')), { count: 3 });
    assert.deepEqual(sent, [{ api: 'storage.get', args: { area: 'local', keys: 'count' } }]);
  });

  it('rejects with the error, and the chrome callback sees it as lastError only while it runs', async () => {
    const { w } = world({ answer: () => JSON.stringify({ ok: false, error: 'No tab with id: 9' }) });
    await assert.rejects(w.browser.tabs.get(9), /No tab with id: 9/);
    const seen = await new Promise((resolve) => w.chrome.tabs.get(9, (tab) => resolve({ tab, error: w.chrome.runtime.lastError })));
    assert.deepEqual(plain(seen), { error: { message: 'No tab with id: 9' } });
    assert.equal(w.chrome.runtime.lastError, undefined);
  });

  it('rejects when no answer comes', async () => {
    const { w } = world({ answer: () => { throw new Error('the page is gone'); } });
    await assert.rejects(w.browser.runtime.sendMessage({}), /the page is gone/);
  });

  it('defines nothing without the channel, and nothing again on a second run', () => {
    const { w } = world({ post: false });
    assert.equal(w.browser, undefined);
    assert.equal(w.chrome, undefined);
    const again = world();
    const first = again.w.browser;
    vm.runInContext(`(${source})(${JSON.stringify(INFO)})`, again.w);
    assert.equal(again.w.browser, first);
  });
});

describe('what each world is offered', () => {
  it('gives content scripts no tabs, windows or permissions at all', () => {
    const { w } = world({ info: { ...INFO, contentScript: true } });
    for (const name of ['tabs', 'windows', 'permissions']) {
      assert.equal(w.browser[name], undefined, name);
      assert.equal(w.chrome[name], undefined, name);
    }
    assert.equal(w.browser.runtime.id, 'reader');
  });

  it('answers runtime, extension and permissions without a round trip', async () => {
    const { w, sent } = world();
    assert.equal(w.chrome.runtime.getURL('/popup/index.html'), 'webkit-extension://reader/popup/index.html');
    assert.equal(w.browser.extension.getURL('a.png'), 'webkit-extension://reader/a.png');
    const manifest = w.browser.runtime.getManifest();
    manifest.name = 'changed';
    assert.equal(w.browser.runtime.getManifest().name, 'Reader');
    assert.equal(await w.browser.permissions.contains({ permissions: ['tabs'] }), true);
    assert.deepEqual(plain(await w.browser.permissions.getAll()), { permissions: ['storage'], origins: ['https://a.example/*'] });
    assert.deepEqual(sent, []);
  });

  it('asks native code to open a tab, and takes its refusal as an error', async () => {
    const { w, sent } = world({ answer: () => JSON.stringify({ ok: false, error: 'Extensions cannot open windows or tabs in this program' }) });
    await assert.rejects(w.browser.tabs.create({ url: 'https://a.example/', active: false }), /cannot open windows or tabs/);
    assert.deepEqual(plain(sent), [{ api: 'tabs.create', args: { createProperties: { url: 'https://a.example/', active: false } } }]);
  });
});

describe('code and styles in a tab', () => {
  const details = { code: 'document.title' };
  const sentBy = async (run) => {
    const { w, sent } = world({ answer: () => JSON.stringify({ ok: true, value: ['x'] }) });
    const result = await run(w);
    return { result: plain(result), sent: plain(sent) };
  };

  // The tab id is optional before the details; absent, null or undefined
  // all stand for the active tab.
  const tabsForms = [
    ['details alone', (w) => w.browser.tabs.executeScript(details), 'tabs.executeScript', null],
    ['a tab id', (w) => w.browser.tabs.executeScript(5, details), 'tabs.executeScript', 5],
    ['a null tab id', (w) => w.browser.tabs.insertCSS(null, details), 'tabs.insertCSS', null],
    ['an undefined tab id', (w) => w.browser.tabs.removeCSS(undefined, details), 'tabs.removeCSS', null],
    ['a callback', (w) => new Promise((resolve) => w.chrome.tabs.executeScript(7, details, resolve)), 'tabs.executeScript', 7],
    ['a callback and no tab id', (w) => new Promise((resolve) => w.chrome.tabs.executeScript(details, resolve)), 'tabs.executeScript', null],
  ];
  for (const [name, run, api, tabId] of tabsForms) {
    it(`reads tabs' call with ${name}`, async () => {
      const { result, sent } = await sentBy(run);
      assert.deepEqual(sent, [{ api, args: { tabId, details } }]);
      assert.deepEqual(result, ['x']);
    });
  }

  it('sends a function as its source, with its arguments and the rest of the injection', async () => {
    const target = { tabId: 3, frameIds: [0] };
    const { sent } = await sentBy((w) => w.browser.scripting.executeScript({ target, func: (a, b) => a + b, args: [1, 2], world: 'MAIN' }));
    assert.deepEqual(sent, [{ api: 'scripting.executeScript',
                              args: { injection: { target, func: '(a, b) => a + b', args: [1, 2], world: 'MAIN' } } }]);
  });

  it('takes the older name of the function too', async () => {
    const { sent } = await sentBy((w) => w.browser.scripting.executeScript({ target: { tabId: 1 }, function: function f() { return 1; } }));
    assert.deepEqual(sent[0].args.injection, { target: { tabId: 1 }, func: 'function f() { return 1; }' });
  });

  it('sends styles and files as they are', async () => {
    const { sent } = await sentBy(async (w) => {
      await w.browser.scripting.insertCSS({ target: { tabId: 1 }, css: 'p{}' });
      await w.chrome.scripting.removeCSS({ target: { tabId: 1 }, files: ['a.css'] });
    });
    assert.deepEqual(sent, [{ api: 'scripting.insertCSS', args: { injection: { target: { tabId: 1 }, css: 'p{}' } } },
                            { api: 'scripting.removeCSS', args: { injection: { target: { tabId: 1 }, files: ['a.css'] } } }]);
  });

  it('refuses what is no injection or no function without asking native code', async () => {
    const { w, sent } = world();
    await assert.rejects(w.browser.scripting.executeScript(), /needs an injection/);
    await assert.rejects(w.browser.scripting.executeScript({ target: { tabId: 1 }, func: 'alert(1)' }), /'func' must be a function/);
    assert.deepEqual(sent, []);
  });

  it('is not offered to content scripts', () => {
    const { w } = world({ info: { ...INFO, contentScript: true } });
    assert.equal(w.browser.scripting, undefined);
    assert.equal(w.chrome.scripting, undefined);
  });
});

describe('i18n', () => {
  for (const [name, subs, expected] of [
    ['greeting', ['Ann', 'Bo'], 'Hello Ann, from Bo'],
    ['GREETING', 'Ann', 'Hello Ann, from '],
    ['plain', ['x'], 'Cost $5'],
    ['unknown', [], ''],
    ['@@extension_id', [], 'reader'],
    ['@@ui_locale', [], 'de_AT'],
  ]) {
    it(`${name} ${JSON.stringify(subs)} -> ${expected}`, () => {
      const { w } = world();
      assert.equal(w.browser.i18n.getMessage(name, subs), expected);
      assert.equal(w.chrome.i18n.getMessage(name, subs), expected);
    });
  }
  it('gives the UI language with a hyphen', () => assert.equal(world().w.browser.i18n.getUILanguage(), 'de-AT'));
});

describe('events from native code', () => {
  const deliver = (w, event) => w.__vyreExtensionDeliver(JSON.stringify(event));
  const message = { type: 'message', message: { ping: 1 }, sender: { id: 'reader' } };

  it('replies with the first answer: at once, later after true, or by a promise', async () => {
    for (const listener of [
      (m, s, respond) => { respond({ pong: m.ping }); },
      (m, s, respond) => { setTimeout(() => respond({ pong: m.ping }), 5); return true; },
      async (m) => ({ pong: m.ping }),
    ]) {
      const { w } = world();
      w.chrome.runtime.onMessage.addListener(listener);
      assert.equal(await deliver(w, message), JSON.stringify({ value: { pong: 1 } }));
    }
  });

  it('replies null when no listener answers, also when one throws', async () => {
    const { w } = world();
    assert.equal(await deliver(w, message), null);
    w.browser.runtime.onMessage.addListener(() => { throw new Error('listener'); });
    w.browser.runtime.onMessage.addListener(() => undefined);
    assert.equal(await deliver(w, message), null);
  });

  it('tells storage listeners their changes and area, and onInstalled its reason', async () => {
    const { w } = world();
    const seen = [];
    w.chrome.storage.onChanged.addListener((changes, area) => seen.push(['all', changes, area]));
    w.browser.storage.local.onChanged.addListener((changes) => seen.push(['local', changes]));
    w.browser.storage.sync.onChanged.addListener(() => seen.push(['sync']));
    w.browser.runtime.onInstalled.addListener((details) => seen.push(['installed', details.reason]));
    const changes = { a: { newValue: 1 } };
    await deliver(w, { type: 'storage', area: 'local', changes });
    await deliver(w, { type: 'installed', reason: 'install' });
    await deliver(w, { type: 'installed', reason: 'update' });
    assert.deepEqual(JSON.parse(JSON.stringify(seen)), [['all', changes, 'local'], ['local', changes], ['installed', 'install'], ['installed', 'update']]);
  });

  it('ignores a text that is no JSON', async () => {
    assert.equal(await world().w.__vyreExtensionDeliver('{'), null);
  });
});

// Requests of one kind, their arguments only.
const argsOf = (sent, api) => sent.filter((r) => r.api === api).map((r) => r.args);
// A console that keeps what it is given.
const recorder = () => {
  const lines = [];
  const log = {};
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) log[level] = (...values) => lines.push([level, ...values]);
  return { log, lines };
};
// Every function of a namespace tree, by dotted path.
const functionsOf = (object, path = '', out = new Map()) => {
  for (const [key, value] of Object.entries(object)) {
    if (typeof value === 'function') out.set(path + key, value);
    else if (value && typeof value === 'object' && !('addListener' in value)) functionsOf(value, path + key + '.', out);
  }
  return out;
};

describe('both namespaces', () => {
  for (const contentScript of [false, true]) {
    it(`offer the same functions (${contentScript ? 'content script' : 'page'})`, () => {
      const { w } = world({ info: { ...INFO, contentScript } });
      assert.deepEqual([...functionsOf(w.chrome).keys()].sort(), [...functionsOf(w.browser).keys()].sort());
      assert.deepEqual(Object.keys(w.chrome).sort(), Object.keys(w.browser).sort());
    });
  }

  it('give every asynchronous call a callback form in chrome and a promise in browser', async () => {
    const { w, sent } = world({ answer: (r) => JSON.stringify({ ok: true, value: r.api }) });
    const immediate = new Set(['runtime.getURL', 'runtime.getManifest', 'i18n.getMessage', 'i18n.getUILanguage', 'extension.getURL',
      'runtime.connect', 'tabs.connect', 'contextMenus.create']);
    for (const [path, fn] of functionsOf(w.browser)) {
      if (immediate.has(path)) continue;
      const viaPromise = fn.length > 0 ? fn(1) : fn();
      assert.equal(typeof viaPromise.then, 'function', path);
      await viaPromise.catch(() => {});
      const chromeFn = path.split('.').reduce((o, k) => o[k], w.chrome);
      let called;
      const calledBack = new Promise((resolve) => { called = resolve; });
      const returned = chromeFn(...(fn.length > 0 ? [1] : []), () => called(true));
      assert.equal(returned, undefined, path);
      assert.equal(await calledBack, true, path);
    }
    assert.ok(sent.length > 0);
  });

  it('reports an error no chrome callback read, once, and none that one read', async () => {
    const { log, lines } = recorder();
    const { w } = world({ globals: { console: log }, answer: () => JSON.stringify({ ok: false, error: 'No tab with id: 9' }) });
    await new Promise((resolve) => w.chrome.tabs.get(9, () => resolve()));
    await new Promise((resolve) => w.chrome.tabs.get(9, () => resolve(w.chrome.runtime.lastError)));
    assert.deepEqual(lines, [['error', 'Unchecked runtime.lastError: No tab with id: 9']]);
  });

  it('read no lastError outside a failed call\'s callback', async () => {
    const { w } = world({ answer: () => JSON.stringify({ ok: true, value: 1 }) });
    const seen = await new Promise((resolve) => w.chrome.tabs.get(1, () => resolve(w.chrome.runtime.lastError)));
    assert.equal(seen, undefined);
    assert.equal(w.browser.runtime.lastError, undefined);
  });
});

describe('names the program lacks', () => {
  const reads = [
    ['a namespace', (w) => w.chrome.webRequest, ['webRequest']],
    ['a function of a namespace it has', (w) => w.browser.tabs.duplicate, ['tabs.duplicate']],
    ['an event', (w) => w.chrome.tabs.onZoomChange, ['tabs.onZoomChange']],
    ['a member of a storage area', (w) => w.chrome.storage.local.getBytesInUse, ['storage.local.getBytesInUse']],
    ['the same name in both namespaces, twice', (w) => [w.chrome.webRequest, w.browser.webRequest, w.chrome.webRequest], ['webRequest']],
    ['a name it has', (w) => [w.chrome.runtime.id, w.browser.tabs.query, w.chrome.runtime.onMessage.addListener], []],
    ['an in test', (w) => 'webRequest' in w.chrome, []],
    ['a promise test', (w) => w.browser.then, []],
  ];
  for (const [name, read, reported] of reads) {
    it(`${name}: reported ${JSON.stringify(reported)}`, () => {
      const { w, sent } = world();
      read(w);
      assert.deepEqual(argsOf(sent, 'runtime.missing').map((a) => a.name), reported);
    });
  }

  it('read as undefined, so that feature tests do not throw', () => {
    const { w } = world();
    assert.equal(w.chrome.webRequest, undefined);
    assert.equal(w.browser.runtime.connectNative, undefined);
    assert.throws(() => w.chrome.webRequest.onBeforeRequest.addListener(() => {}), TypeError);
  });

  it('count in content scripts too', () => {
    const { w, sent } = world({ info: { ...INFO, contentScript: true } });
    assert.equal(w.chrome.runtime.getPlatformInfo, undefined);
    assert.deepEqual(argsOf(sent, 'runtime.missing'), [{ name: 'runtime.getPlatformInfo' }]);
  });
});

describe('runtime', () => {
  const platform = { os: 'linux', arch: 'arm64', nacl_arch: 'arm' };

  it('gives the platform native code found, in both forms, without a round trip', async () => {
    const { w, sent } = world({ info: { ...INFO, platform } });
    assert.deepEqual(plain(await w.browser.runtime.getPlatformInfo()), platform);
    assert.deepEqual(plain(await new Promise((resolve) => w.chrome.runtime.getPlatformInfo(resolve))), platform);
    assert.deepEqual(sent, []);
  });

  it('asks native code to open the options page, and passes its refusal on', async () => {
    const { w, sent } = world({ answer: () => JSON.stringify({ ok: false, error: 'Could not create an options page.' }) });
    await assert.rejects(w.browser.runtime.openOptionsPage(), /Could not create an options page\./);
    const error = await new Promise((resolve) => w.chrome.runtime.openOptionsPage(() => resolve(w.chrome.runtime.lastError)));
    assert.deepEqual(plain(error), { message: 'Could not create an options page.' });
    assert.deepEqual(sent.map((r) => r.api), ['runtime.openOptionsPage', 'runtime.openOptionsPage']);
  });

  it('passes the missing receiver on as the error browsers give', async () => {
    const noReceiver = 'Could not establish connection. Receiving end does not exist.';
    const { w } = world({ answer: () => JSON.stringify({ ok: false, error: noReceiver }) });
    await assert.rejects(w.browser.runtime.sendMessage({ a: 1 }), (e) => e.message === noReceiver);
    const error = await new Promise((resolve) => w.chrome.runtime.sendMessage({ a: 1 }, () => resolve(w.chrome.runtime.lastError)));
    assert.deepEqual(plain(error), { message: noReceiver });
  });
});

describe('a message asked for a receipt', () => {
  const deliver = (w, receipt) => w.__vyreExtensionDeliver(JSON.stringify({ type: 'message', message: 1, sender: {}, receipt }));
  for (const [name, listener, expected] of [
    ['no listener', null, null],
    ['a listener that does not answer', () => undefined, JSON.stringify({ heard: true })],
    ['a listener that throws', () => { throw new Error('x'); }, JSON.stringify({ heard: true })],
    ['a listener that answers', (m, s, respond) => respond(2), JSON.stringify({ value: 2 })],
  ]) {
    it(`${name}: ${expected}`, async () => {
      const { log } = recorder();
      const { w } = world({ globals: { console: log } });
      if (listener) w.browser.runtime.onMessage.addListener(listener);
      assert.equal(await deliver(w, true), expected);
    });
  }
});

describe('the console of extension pages', () => {
  const page = (contentScript = false) => {
    const { log, lines } = recorder();
    const listeners = {};
    const { w, sent } = world({
      info: { ...INFO, contentScript },
      globals: { console: log, location: { pathname: '/popup.html' }, addEventListener: (type, fn) => { listeners[type] = fn; } },
    });
    return { w, sent, lines, listeners };
  };

  for (const [name, write, expected] of [
    ['texts and values', (c) => c.log('count', 3, { a: [1] }), { level: 'log', text: 'count 3 {"a":[1]}' }],
    ['an error', (c) => c.error(new TypeError('bad')), { level: 'error', text: 'TypeError: bad' }],
    ['a warning', (c) => c.warn('careful'), { level: 'warn', text: 'careful' }],
    ['what JSON cannot write', (c) => c.info(undefined, 10n), { level: 'info', text: 'undefined 10' }],
  ]) {
    it(`goes to native code with its page: ${name}`, () => {
      const { w, sent, lines } = page();
      write(w.console);
      const [told] = argsOf(sent, 'console');
      assert.equal(told.page, '/popup.html');
      assert.equal(told.level, expected.level);
      assert.ok(told.text.startsWith(expected.text), told.text);
      assert.equal(lines.length, 1, 'the page\'s own console still gets it');
    });
  }

  it('carries uncaught errors and rejections', () => {
    const { sent, listeners } = page();
    listeners.error({ error: new Error('thrown'), message: 'Error: thrown' });
    listeners.unhandledrejection({ reason: 'refused' });
    assert.deepEqual(argsOf(sent, 'console').map((a) => a.text.split(' @ ')[0]),
                     ['Uncaught Error: thrown', 'Uncaught (in promise) refused']);
  });

  it('leaves the rest of the console to the engine\'s own object', () => {
    const calls = [];
    const own = { log() {}, table(rows) { calls.push([this === own, rows]); } };
    const { w, sent } = world({ globals: { console: own, location: { pathname: '/p.html' } } });
    w.console.table([1]);
    assert.deepEqual(calls, [[true, [1]]]);
    assert.deepEqual(argsOf(sent, 'console'), []);
  });

  it('stays with the site in a content script', () => {
    const { w, sent, lines, listeners } = page(true);
    w.console.log('content');
    assert.deepEqual(argsOf(sent, 'console'), []);
    assert.deepEqual(lines, [['log', 'content']]);
    assert.deepEqual(Object.keys(listeners), []);
  });
});

describe('requestIdleCallback', () => {
  for (const contentScript of [false, true]) {
    it(`is given where the engine lacks it (${contentScript ? 'content script' : 'page'}), with a deadline`, async () => {
      const { w } = world({ info: { ...INFO, contentScript }, globals: { clearTimeout } });
      const deadline = await new Promise((resolve) => w.requestIdleCallback(resolve));
      assert.equal(deadline.didTimeout, false);
      assert.ok(deadline.timeRemaining() > 0 && deadline.timeRemaining() <= 50);
    });
  }

  it('cancels a callback that has not run', async () => {
    const { w } = world({ globals: { clearTimeout } });
    const ran = [];
    const id = w.requestIdleCallback(() => ran.push('cancelled'));
    w.cancelIdleCallback(id);
    await new Promise((resolve) => w.requestIdleCallback(resolve));
    assert.deepEqual(ran, []);
  });

  it('leaves the engine\'s own alone', () => {
    const own = () => 7;
    const { w } = world({ globals: { requestIdleCallback: own, clearTimeout } });
    assert.equal(w.requestIdleCallback, own);
  });
});

describe('the action', () => {
  const withManifest = (manifest, contentScript = false) => world({ info: { ...INFO, contentScript, manifest: { name: 'Reader', ...manifest } } });
  const namespaces = (w) => ['action', 'browserAction', 'pageAction'].filter((name) => w.browser[name] !== undefined);

  it('is named as the manifest offers it, for pages alone', () => {
    const cases = [
      [{ manifest_version: 3, action: {} }, ['action']],
      [{ manifest_version: 3, browser_action: {} }, []],
      [{ manifest_version: 2, browser_action: { default_popup: 'p.html' } }, ['browserAction']],
      [{ manifest_version: 2, page_action: {} }, ['pageAction']],
      [{ manifest_version: 2, browser_action: {}, page_action: {} }, ['browserAction', 'pageAction']],
      [{ manifest_version: 2, action: {} }, []],
      [{ manifest_version: 2, browser_action: 'p.html' }, []],
      [{ manifest_version: 2 }, []],
    ];
    for (const [manifest, expected] of cases) assert.deepEqual(namespaces(withManifest(manifest).w), expected, JSON.stringify(manifest));
    assert.deepEqual(namespaces(withManifest({ manifest_version: 3, action: {} }, true).w), []);
  });

  it('gives a page action show and hide, no badge; the others badges, and enable', () => {
    const page = withManifest({ manifest_version: 2, page_action: {} }).w.browser.pageAction;
    for (const name of ['show', 'hide', 'isShown', 'setPopup', 'setTitle']) assert.equal(typeof page[name], 'function', name);
    assert.equal(page.setBadgeText, undefined);
    const browser = withManifest({ manifest_version: 2, browser_action: {} }).w.browser.browserAction;
    for (const name of ['setBadgeText', 'setBadgeTextColor', 'getBadgeBackgroundColor', 'enable', 'isEnabled', 'setIcon'])
      assert.equal(typeof browser[name], 'function', name);
    assert.equal(browser.show, undefined);
  });

  it('sends each value with its field and tab, null to clear', async () => {
    const { w, sent } = withManifest({ manifest_version: 2, browser_action: {}, page_action: {} });
    const b = w.browser.browserAction;
    await b.setBadgeText({ text: '3', tabId: 4 });
    await b.setBadgeText({ text: null });
    await b.setBadgeBackgroundColor({ color: '#cc0000', tabId: 4 });
    await b.setPopup({ popup: 'x.html' });
    await b.getPopup({ tabId: 4 });
    await b.disable(4);
    await b.enable();
    await w.browser.pageAction.show(7);
    await w.browser.pageAction.setTitle({ title: 'T', tabId: 7 });
    assert.deepEqual(plain(sent), [
      { api: 'action.set', args: { field: 'badgeText', tabId: 4, value: '3' } },
      { api: 'action.set', args: { field: 'badgeText', value: null } },
      { api: 'action.set', args: { field: 'badgeBackgroundColor', tabId: 4, value: '#cc0000' } },
      { api: 'action.set', args: { field: 'popup', value: 'x.html' } },
      { api: 'action.get', args: { field: 'popup', tabId: 4 } },
      { api: 'action.set', args: { field: 'enabled', tabId: 4, value: false } },
      { api: 'action.set', args: { field: 'enabled', value: true } },
      { api: 'action.set', args: { field: 'shown', tabId: 7, value: true } },
      { api: 'action.set', args: { field: 'title', tabId: 7, value: 'T' } },
    ]);
  });

  it('takes an icon without asking native code, and calls back in chrome', async () => {
    const { w, sent } = withManifest({ manifest_version: 3, action: {} });
    await w.browser.action.setIcon({ path: 'a.png' });
    assert.deepEqual(sent, []);
    const answer = await new Promise((resolve) => w.chrome.action.getBadgeText({}, resolve));
    assert.equal(answer, null);
    assert.deepEqual(plain(sent), [{ api: 'action.get', args: { field: 'badgeText' } }]);
  });

  it('fires onClicked with the tab from native code', async () => {
    const { w } = withManifest({ manifest_version: 2, browser_action: {} });
    const seen = [];
    w.chrome.browserAction.onClicked.addListener((tab, info) => seen.push([tab.id, info.button]));
    await w.__vyreExtensionDeliver(JSON.stringify({ type: 'actionClicked', tab: { id: 3 } }));
    assert.deepEqual(seen, [[3, 0]]);
  });
});

describe('tabs, windows and navigations', () => {
  const deliver = (w, name, args) => w.__vyreExtensionDeliver(JSON.stringify({ type: 'tabEvent', name, args }));

  it('gives each event its listeners the arguments native code sent, in both namespaces', async () => {
    const { w } = world();
    const heard = [];
    const events = [
      ['tabs', 'onCreated'], ['tabs', 'onUpdated'], ['tabs', 'onActivated'], ['tabs', 'onRemoved'],
      ['windows', 'onCreated'], ['windows', 'onRemoved'], ['windows', 'onFocusChanged'],
      ['webNavigation', 'onBeforeNavigate'], ['webNavigation', 'onCommitted'], ['webNavigation', 'onDOMContentLoaded'],
      ['webNavigation', 'onCompleted'], ['webNavigation', 'onErrorOccurred'],
    ];
    events.forEach(([namespace, name], i) => {
      const target = i % 2 ? w.chrome : w.browser;
      target[namespace][name].addListener((...args) => heard.push([`${namespace}.${name}`, ...plain(args)]));
    });
    for (const [namespace, name] of events) assert.equal(await deliver(w, `${namespace}.${name}`, [1, { a: 2 }]), null);
    assert.deepEqual(heard, events.map(([namespace, name]) => [`${namespace}.${name}`, 1, { a: 2 }]));
  });

  it('ignores names it does not have and arguments that are no list', async () => {
    const { w } = world();
    const heard = [];
    w.browser.tabs.onUpdated.addListener((...args) => heard.push(args));
    await deliver(w, 'tabs.onMoved', [1]);
    await deliver(w, 'tabs.onUpdated', { 0: 1 });
    await deliver(w, 'hasOwnProperty', [1]);
    assert.deepEqual(heard, []);
    assert.equal(w.browser.windows.WINDOW_ID_NONE, -1);
    assert.equal(w.chrome.windows.WINDOW_ID_CURRENT, -2);
  });

  for (const [what, call, args] of [
    ['update with an id', (t) => t.update(4, { url: 'https://a.example/', active: true }), { tabId: 4, options: { url: 'https://a.example/', active: true } }],
    ['update of the active tab', (t) => t.update({ active: true }), { options: { active: true } }],
    ['reload with an id', (t) => t.reload(4, { bypassCache: true }), { tabId: 4, options: { bypassCache: true } }],
    ['reload of the active tab', (t) => t.reload(), { options: {} }],
    ['reload with options alone', (t) => t.reload({ bypassCache: true }), { options: { bypassCache: true } }],
  ]) {
    it(`asks native code for a tab's ${what}`, async () => {
      const { w, sent } = world({ answer: () => JSON.stringify({ ok: true, value: { id: 4 } }) });
      await call(w.browser.tabs);
      assert.deepEqual(sent.map((s) => s.api), [what.startsWith('update') ? 'tabs.update' : 'tabs.reload']);
      assert.deepEqual(sent[0].args, args);
    });
  }

  it('resolves a reload with nothing and an update with the tab; a refusal sets lastError', async () => {
    const { w } = world({ answer: (r) => JSON.stringify(r.args.options.url === 'file:///x' ? { ok: false, error: 'Cannot load file:///x' } : { ok: true, value: { id: 4 } }) });
    assert.equal(await w.browser.tabs.reload(4), undefined);
    assert.deepEqual(plain(await w.browser.tabs.update(4, { url: 'https://a.example/' })), { id: 4 });
    const seen = await new Promise((resolve) => w.chrome.tabs.update(4, { url: 'file:///x' }, (tab) => resolve({ tab, error: plain(w.chrome.runtime.lastError) })));
    assert.deepEqual(seen, { tab: undefined, error: { message: 'Cannot load file:///x' } });
  });

  it('is for the extension\'s pages alone', () => {
    const { w } = world({ info: { ...INFO, contentScript: true } });
    assert.equal(w.browser.webNavigation, undefined);
    assert.equal(w.browser.tabs, undefined);
  });
});

describe('contextMenus and menus', () => {
  // The native side as the host keeps it: ids must be new, known to update.
  const menuHost = () => {
    const ids = new Set();
    return (request) => {
      const { api, args } = request;
      const fail = (error) => JSON.stringify({ ok: false, error });
      if (api === 'contextMenus.create') {
        if (ids.has(args.createProperties.id)) return fail('Cannot create item with duplicate id ' + args.createProperties.id);
        ids.add(args.createProperties.id);
      } else if (api === 'contextMenus.update' || api === 'contextMenus.remove') {
        if (!ids.has(args.id)) return fail('Cannot find menu item with id ' + args.id);
        if (api === 'contextMenus.remove') ids.delete(args.id);
      }
      return JSON.stringify({ ok: true, value: null });
    };
  };
  const click = (w, info, tab = { id: 4 }) => w.__vyreExtensionDeliver(JSON.stringify({ type: 'menuClicked', info, tab }));

  it('returns the given id or a new integer at once, in both namespaces, and sends no function', async () => {
    const { w, sent } = world({ answer: menuHost() });
    assert.equal(w.chrome.contextMenus.create({ id: 'page', title: 'Page' }), 'page');
    const first = w.browser.contextMenus.create({ title: 'A', onclick: () => {} });
    const second = w.browser.menus.create({ title: 'B' });
    assert.equal(typeof first, 'number');
    assert.equal(second, first + 1);
    await new Promise((resolve) => setTimeout(resolve, 0));
    assert.deepEqual(sent.map((r) => r.api), ['contextMenus.create', 'contextMenus.create', 'contextMenus.create']);
    assert.deepEqual(plain(sent[1].args), { createProperties: { title: 'A', id: first } });
  });

  it('calls back once created, with lastError for a duplicate id, and rejects update and remove of an unknown id', async () => {
    const { w } = world({ answer: menuHost() });
    const created = await new Promise((resolve) => w.chrome.contextMenus.create({ id: 'a' }, () => resolve(w.chrome.runtime.lastError)));
    assert.equal(created, undefined);
    const again = await new Promise((resolve) => w.chrome.contextMenus.create({ id: 'a' }, () => resolve(plain(w.chrome.runtime.lastError))));
    assert.deepEqual(again, { message: 'Cannot create item with duplicate id a' });
    const update = await new Promise((resolve) => w.chrome.contextMenus.update('nope', { title: 't' }, () => resolve(plain(w.chrome.runtime.lastError))));
    assert.deepEqual(update, { message: 'Cannot find menu item with id nope' });
    await assert.rejects(w.browser.menus.remove('nope'), /Cannot find menu item with id nope/);
    await w.browser.contextMenus.update('a', { visible: false });
    await w.browser.contextMenus.removeAll();
  });

  it('tells onClicked listeners and the item\'s own onclick the info and the tab, until it is removed or replaced', async () => {
    const { w } = world({ answer: menuHost() });
    const heard = [];
    w.browser.menus.onClicked.addListener((info, tab) => heard.push(['listener', info.menuItemId, tab.id]));
    const id = w.chrome.contextMenus.create({ onclick: (info, tab) => heard.push(['onclick', info.menuItemId, tab.id]) });
    w.chrome.contextMenus.create({ id: 'other', onclick: (info) => heard.push(['other', info.menuItemId]) });
    await new Promise((resolve) => setTimeout(resolve, 0));
    assert.equal(await click(w, { menuItemId: id }), null);
    await click(w, { menuItemId: 'other' });
    await w.browser.contextMenus.update('other', { onclick: null });
    await click(w, { menuItemId: 'other' });
    await w.browser.contextMenus.remove(id);
    await click(w, { menuItemId: id });
    assert.deepEqual(heard, [['onclick', id, 4], ['listener', id, 4], ['other', 'other'], ['listener', 'other', 4],
                             ['listener', 'other', 4], ['listener', id, 4]]);
  });

  it('is for pages alone, and chrome has no menus', () => {
    const { w } = world({ info: { ...INFO, contentScript: true } });
    assert.equal(w.browser.contextMenus, undefined);
    assert.equal(world().w.chrome.menus, undefined);
  });
});
