import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const source = readFileSync('src/app/extensions/scripts/extension_api.js', 'utf8');

const INFO = {
  id: 'reader', baseUrl: 'webkit-extension://reader/', contentScript: false,
  manifest: { name: 'Reader', permissions: ['storage', 'https://a.example/*'] },
  messages: { greeting: 'Hello \u00011, from \u00012', plain: 'Cost $5' },
  uiLocale: 'de_AT', uiLanguage: 'de-AT',
};

// A world with the channel: `answer(request)` gives the native reply text
// (or throws for none); every request is kept.
// Objects of the world's realm, compared as plain data.
const plain = (v) => (v === undefined ? v : JSON.parse(JSON.stringify(v)));

const world = ({ info = INFO, answer = () => JSON.stringify({ ok: true, value: null }), post = true } = {}) => {
  const sent = [];
  const context = { console, JSON, Promise, setTimeout };
  context.globalThis = context;
  if (post) {
    context.__vyreExtensionPost = (text, callback) => {
      const request = JSON.parse(text);
      sent.push(request);
      queueMicrotask(() => {
        try { callback(answer(request), ''); } catch (error) { callback(null, String(error.message)); }
      });
    };
  }
  vm.createContext(context);
  vm.runInContext(`(${source})(${JSON.stringify(info)})`, context);
  return { w: context, sent };
};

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
    assert.equal(await w.browser.tabs.create({ url: 'https://a.example/' }), undefined);
    assert.deepEqual(sent, []);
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
