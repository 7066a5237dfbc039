import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { apiSource as joined } from './support/extension_world.mjs';

// The extension API as the build joins it, in a world whose channel names
// each new port 41, 42, ... and keeps every request.
const NO_RECEIVER = 'Could not establish connection. Receiving end does not exist.';

const portWorld = ({ contentScript = false, refuse = null } = {}) => {
  const sent = [];
  const logged = [];
  let next = 41;
  const context = { JSON, Promise, console: { ...console, error: (...v) => logged.push(v.join(' ')) } };
  context.globalThis = context;
  context.__vyreExtensionPost = (text, callback) => {
    const request = JSON.parse(text);
    sent.push(request);
    const connecting = request.api === 'runtime.connect' || request.api === 'tabs.connect';
    const answer = connecting && refuse ? { ok: false, error: refuse } : { ok: true, value: connecting ? next++ : null };
    queueMicrotask(() => callback(JSON.stringify(answer), ''));
  };
  vm.createContext(context);
  const info = { id: 'keeper', baseUrl: 'webkit-extension://keeper/', contentScript, manifest: { name: 'Keeper' } };
  vm.runInContext(`(${joined})(${JSON.stringify(info)})`, context);
  const deliver = (event) => context.__vyreExtensionDeliver(JSON.stringify({ type: 'port', ...event }));
  const settle = () => new Promise((resolve) => setImmediate(resolve));
  const posts = () => sent.filter((r) => r.api.startsWith('port.')).map((r) => JSON.parse(JSON.stringify(r)));
  return { w: context, sent, logged, deliver, settle, posts };
};

describe('the opener of a port', () => {
  it('sends what it posted before the port had an id once it has, in order', async () => {
    const { w, settle, posts, sent } = portWorld({ contentScript: true });
    const port = w.browser.runtime.connect({ name: 'vault' });
    assert.equal(port.name, 'vault');
    port.postMessage({ n: 1 });
    port.postMessage('two');
    await settle();
    port.postMessage([3]);
    assert.deepEqual(JSON.parse(JSON.stringify(sent[0])), { api: 'runtime.connect', args: { name: 'vault' } });
    assert.deepEqual(posts(), [
      { api: 'port.post', args: { message: { n: 1 }, port: 41 } },
      { api: 'port.post', args: { message: 'two', port: 41 } },
      { api: 'port.post', args: { message: [3], port: 41 } },
    ]);
  });

  it('takes the connect arguments browsers take', async () => {
    const cases = [
      { what: 'nothing', args: [], name: '', asks: true },
      { what: 'connectInfo', args: [{ name: 'a' }], name: 'a', asks: true },
      { what: 'its own id', args: ['keeper'], name: '', asks: true },
      { what: 'its own id and connectInfo', args: ['keeper', { name: 'b' }], name: 'b', asks: true },
      { what: "another extension's id", args: ['other', { name: 'c' }], name: 'c', asks: false },
    ];
    for (const c of cases) {
      const { w, sent, settle } = portWorld();
      const port = w.chrome.runtime.connect(...c.args);
      let error = 'not disconnected';
      port.onDisconnect.addListener(() => { error = w.chrome.runtime.lastError && w.chrome.runtime.lastError.message; });
      await settle();
      assert.equal(port.name, c.name, c.what);
      assert.deepEqual(sent.map((r) => r.api), c.asks ? ['runtime.connect'] : [], c.what);
      if (c.asks) assert.equal(sent[0].args.name, c.name, c.what);
      assert.equal(error, c.asks ? 'not disconnected' : NO_RECEIVER, c.what);
    }
  });

  it('hears that nobody took it, as lastError and port.error while onDisconnect runs', async () => {
    const { w, deliver, settle, logged } = portWorld();
    const port = w.chrome.runtime.connect({ name: 'x' });
    const seen = [];
    port.onDisconnect.addListener((p) => seen.push({ same: p === port, error: w.chrome.runtime.lastError, portError: p.error && p.error.message }));
    await settle();
    assert.equal(port.error, null);
    assert.equal(await deliver({ op: 'disconnect', port: 41, error: NO_RECEIVER }), null);
    assert.deepEqual(JSON.parse(JSON.stringify(seen)), [{ same: true, error: { message: NO_RECEIVER }, portError: NO_RECEIVER }]);
    assert.equal(w.chrome.runtime.lastError, undefined);
    assert.deepEqual(logged, []);
    assert.throws(() => port.postMessage(1), /disconnected port/);
  });

  it('logs a no-receiver error that onDisconnect never read', async () => {
    const { w, deliver, settle, logged } = portWorld();
    w.browser.runtime.connect().onDisconnect.addListener(() => {});
    await settle();
    await deliver({ op: 'disconnect', port: 41, error: NO_RECEIVER });
    assert.deepEqual(logged, ['Unchecked runtime.lastError: ' + NO_RECEIVER]);
  });

  it('disconnects with the error when native code refuses the port', async () => {
    const { w, settle, posts } = portWorld({ contentScript: true, refuse: "Ports reach a tab's top frame only" });
    const port = w.browser.runtime.connect();
    const errors = [];
    port.onDisconnect.addListener((p) => errors.push(p.error.message));
    port.postMessage('lost');
    await settle();
    assert.deepEqual(errors, ["Ports reach a tab's top frame only"]);
    assert.deepEqual(posts(), []);
  });

  it('sends a disconnect made before the id after what was posted, and hears none itself', async () => {
    const { w, settle, posts, deliver } = portWorld();
    const port = w.browser.runtime.connect();
    let heard = 0;
    port.onDisconnect.addListener(() => heard++);
    port.postMessage('last words');
    port.disconnect();
    port.disconnect();
    await settle();
    assert.deepEqual(posts(), [
      { api: 'port.post', args: { message: 'last words', port: 41 } },
      { api: 'port.disconnect', args: { port: 41 } },
    ]);
    assert.equal(await deliver({ op: 'message', port: 41, message: 'late' }), null);
    assert.equal(heard, 0);
  });

  it('sends what JSON keeps of a message, and throws for what it cannot write', async () => {
    const { w, settle, posts } = portWorld();
    const port = w.browser.runtime.connect();
    await settle();
    port.postMessage(undefined);
    port.postMessage({ keep: 1, drop: () => 0, when: new Date(0) });
    const loop = {};
    loop.self = loop;
    assert.throws(() => port.postMessage(loop));
    assert.deepEqual(posts().map((p) => p.args.message), [null, { keep: 1, when: '1970-01-01T00:00:00.000Z' }]);
  });
});

describe('a listening end', () => {
  it('takes a port only with an onConnect listener, and each listener sees the same port', async () => {
    const { w, deliver } = portWorld();
    assert.equal(await deliver({ op: 'connect', port: 9, name: 'n', sender: { id: 'keeper' } }), null);
    const got = [];
    w.browser.runtime.onConnect.addListener((p) => got.push(p));
    w.chrome.runtime.onConnect.addListener((p) => got.push(p));
    const sender = { id: 'keeper', tab: { id: 3 }, frameId: 0 };
    assert.deepEqual(JSON.parse(await deliver({ op: 'connect', port: 10, name: 'n', sender })), { heard: true });
    assert.equal(got.length, 2);
    assert.equal(got[0], got[1]);
    assert.equal(got[0].name, 'n');
    assert.deepEqual(JSON.parse(JSON.stringify(got[0].sender)), sender);
  });

  it('hears messages in order and answers on the same port', async () => {
    const { w, deliver, posts } = portWorld();
    const heard = [];
    w.browser.runtime.onConnect.addListener((port) => port.onMessage.addListener((message, p) => {
      heard.push(message);
      p.postMessage({ echo: message });
    }));
    await deliver({ op: 'connect', port: 12, name: '', sender: {} });
    for (const message of ['a', { b: 2 }, ['c']])
      assert.deepEqual(JSON.parse(await deliver({ op: 'message', port: 12, message })), { taken: true });
    assert.deepEqual(JSON.parse(JSON.stringify(heard)), ['a', { b: 2 }, ['c']]);
    assert.deepEqual(posts().map((p) => p.args), [
      { message: { echo: 'a' }, port: 12 }, { message: { echo: { b: 2 } }, port: 12 }, { message: { echo: ['c'] }, port: 12 },
    ]);
  });

  it('hears the other end disconnect once, and takes nothing after', async () => {
    const { w, deliver, logged } = portWorld();
    let port;
    const seen = [];
    w.chrome.runtime.onConnect.addListener((p) => { port = p; p.onDisconnect.addListener(() => seen.push(w.chrome.runtime.lastError)); });
    await deliver({ op: 'connect', port: 5, name: '', sender: {} });
    await deliver({ op: 'disconnect', port: 5 });
    await deliver({ op: 'disconnect', port: 5 });
    assert.deepEqual(seen, [undefined]);
    assert.equal(port.error, null);
    assert.deepEqual(logged, []);
    assert.equal(await deliver({ op: 'message', port: 5, message: 1 }), null);
    assert.equal(await deliver({ op: 'message', port: 6, message: 1 }), null);
  });
});

describe('tabs.connect', () => {
  it('is for pages, names the tab and frame, and returns the port at once in both namespaces', async () => {
    const { w, sent, settle, posts } = portWorld();
    const port = w.chrome.tabs.connect(4, { name: 'tab', frameId: 0 });
    assert.equal(port.name, 'tab');
    port.postMessage('hi');
    w.browser.tabs.connect(5);
    await settle();
    assert.deepEqual(JSON.parse(JSON.stringify(sent.filter((r) => r.api === 'tabs.connect'))), [
      { api: 'tabs.connect', args: { tabId: 4, name: 'tab', frameId: 0 } },
      { api: 'tabs.connect', args: { tabId: 5, name: '' } },
    ]);
    assert.deepEqual(posts(), [{ api: 'port.post', args: { message: 'hi', port: 41 } }]);
    const content = portWorld({ contentScript: true }).w;
    assert.equal(content.browser.tabs, undefined);
    assert.equal(typeof content.chrome.runtime.connect, 'function');
    assert.equal(typeof content.browser.runtime.onConnect.addListener, 'function');
  });
});
