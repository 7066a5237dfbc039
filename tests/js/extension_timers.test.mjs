import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { extensionWorld, plain } from './support/extension_world.mjs';

// alarms, notifications and downloads of the extension API, in a world
// whose channel answers what a test gives.
const INFO = { id: 'timekeeper', baseUrl: 'webkit-extension://timekeeper/', contentScript: false,
               manifest: { name: 'Timekeeper' }, messages: {}, uiLocale: 'en', uiLanguage: 'en' };

const world = ({ contentScript = false, answer = () => null } = {}) => {
  const { w: context, sent } = extensionWorld({
    info: { ...INFO, contentScript },
    reply: (request) => JSON.stringify({ ok: true, value: answer(request) ?? null }),
  });
  const deliver = (event) => context.__vyreExtensionDeliver(JSON.stringify(event));
  return { w: context, sent, deliver };
};

const requests = (sent) => plain(sent.filter((r) => r.api !== 'runtime.missing'));

describe('the groups content scripts lack', () => {
  it('are the extension pages\' alone', () => {
    const page = world().w;
    const script = world({ contentScript: true }).w;
    for (const name of ['alarms', 'notifications', 'downloads']) {
      assert.equal(typeof page.browser[name], 'object', name);
      assert.equal(typeof page.chrome[name], 'object', name);
      assert.equal(script.browser[name], undefined, name);
    }
  });
});

describe('alarms', () => {
  it('sends a name and the times, with or without a name', async () => {
    const { w, sent } = world();
    assert.equal(await w.browser.alarms.create('tick', { periodInMinutes: 0.5 }), undefined);
    await w.browser.alarms.create({ delayInMinutes: 1 });
    await w.browser.alarms.create('bare');
    await new Promise((resolve) => w.chrome.alarms.create('cb', { when: 5 }, resolve));
    await w.browser.alarms.clear();
    await w.browser.alarms.get('tick');
    assert.deepEqual(requests(sent), [
      { api: 'alarms.create', args: { name: 'tick', info: { periodInMinutes: 0.5 } } },
      { api: 'alarms.create', args: { name: '', info: { delayInMinutes: 1 } } },
      { api: 'alarms.create', args: { name: 'bare', info: {} } },
      { api: 'alarms.create', args: { name: 'cb', info: { when: 5 } } },
      { api: 'alarms.clear', args: { name: '' } },
      { api: 'alarms.get', args: { name: 'tick' } },
    ]);
  });

  it('gives an alarm that is not there as undefined, and the rest as they come', async () => {
    const alarm = { name: 'a', scheduledTime: 7, periodInMinutes: 1 };
    const { w } = world({ answer: (r) => ({ 'alarms.get': r.args.name === 'a' ? alarm : null, 'alarms.getAll': [alarm],
                                            'alarms.clear': true })[r.api] });
    assert.equal(await w.browser.alarms.get('b'), undefined);
    assert.deepEqual(plain(await w.browser.alarms.get('a')), alarm);
    assert.deepEqual(plain(await w.browser.alarms.getAll()), [alarm]);
    assert.equal(await new Promise((resolve) => w.chrome.alarms.clear('a', resolve)), true);
  });

  it('tells onAlarm listeners the alarm', async () => {
    const { w, deliver } = world();
    const seen = [];
    w.chrome.alarms.onAlarm.addListener((alarm) => seen.push(alarm));
    await deliver({ type: 'alarm', alarm: { name: 'tick', scheduledTime: 9 } });
    assert.deepEqual(plain(seen), [{ name: 'tick', scheduledTime: 9 }]);
  });
});

describe('notifications', () => {
  it('sends the id or none, and resolves with the id the program gives', async () => {
    const { w, sent } = world({ answer: (r) => r.args.id ?? 'made-1' });
    const options = { type: 'basic', title: 'T', message: 'M', iconUrl: 'i.png' };
    assert.equal(await w.browser.notifications.create(options), 'made-1');
    assert.equal(await w.browser.notifications.create('mine', options), 'mine');
    assert.equal(await new Promise((resolve) => w.chrome.notifications.create('', options, resolve)), '');
    assert.deepEqual(requests(sent).map((r) => r.args.id), [null, 'mine', '']);
    assert.deepEqual(requests(sent)[0].args.options, options);
  });

  it('tells clicks and closes apart, with whether the user closed it', async () => {
    const { w, deliver } = world();
    const seen = [];
    w.browser.notifications.onClicked.addListener((id) => seen.push(['clicked', id]));
    w.chrome.notifications.onClosed.addListener((id, byUser) => seen.push(['closed', id, byUser]));
    await deliver({ type: 'notification', what: 'clicked', id: 'n' });
    await deliver({ type: 'notification', what: 'closed', id: 'n', byUser: true });
    await deliver({ type: 'notification', what: 'closed', id: 'm', byUser: false });
    assert.deepEqual(seen, [['clicked', 'n'], ['closed', 'n', true], ['closed', 'm', false]]);
  });

  it('has no buttons: the program\'s notifications carry none', () => {
    assert.equal(world().w.browser.notifications.onButtonClicked, undefined);
  });
});

describe('downloads', () => {
  it('sends the options and resolves with the id', async () => {
    const { w, sent } = world({ answer: () => 4 });
    const options = { url: 'http://127.0.0.1/f.txt', filename: 'f.txt', conflictAction: 'uniquify' };
    assert.equal(await w.browser.downloads.download(options), 4);
    await w.browser.downloads.search({ id: 4 });
    assert.deepEqual(requests(sent), [{ api: 'downloads.download', args: { options } },
                                      { api: 'downloads.search', args: { query: { id: 4 } } }]);
  });

  it('tells onCreated the item and onChanged the delta', async () => {
    const { w, deliver } = world();
    const seen = [];
    w.chrome.downloads.onCreated.addListener((item) => seen.push(['created', item]));
    w.browser.downloads.onChanged.addListener((delta) => seen.push(['changed', delta]));
    const delta = { id: 1, state: { previous: 'in_progress', current: 'complete' } };
    await deliver({ type: 'download', what: 'created', item: { id: 1, state: 'in_progress' } });
    await deliver({ type: 'download', what: 'changed', delta });
    assert.deepEqual(plain(seen), [['created', { id: 1, state: 'in_progress' }], ['changed', delta]]);
  });

  it('has no onDeterminingFilename: it reads as undefined and is reported', () => {
    const { w, sent } = world();
    assert.equal(w.chrome.downloads.onDeterminingFilename, undefined);
    assert.deepEqual(plain(sent.filter((r) => r.api === 'runtime.missing')),
                     [{ api: 'runtime.missing', args: { name: 'downloads.onDeterminingFilename' } }]);
  });
});
