import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { readFileSync } from 'node:fs';

const SOURCE = readFileSync(new URL('../../src/shell/scripts/ipc.js', import.meta.url), 'utf8');

// The IPC object as the web process makes it, in a global of its own, over
// a channel that records what reaches it and answers every command.
// `tamper` runs in that global first, as a page's scripts may.
const makeIpc = (tamper = '') => {
  const calls = [];
  const context = vm.createContext({});
  vm.runInContext(tamper, context);
  const channel = (kind, id, name, text, callback) => {
    calls.push({ kind, id, name, text });
    if (kind === 'invoke') callback(JSON.stringify({ id, ok: true, value: 'ran' }), '');
    if (kind === 'message') callback('replied', '');
    return null;
  };
  return { ipc: vm.runInContext(SOURCE, context)(channel), calls };
};

const outcome = (promise) => promise.then((value) => ({ ok: true, value }),
                                          (error) => ({ ok: false, error: String(error?.message ?? error) }));

const CUT = [
  ['a NUL', 'plugin:window|is_fullscreen\u0000junk'],
  ['a lone high surrogate', 'plugin:window|is_fullscreen\uD800'],
  ['a lone low surrogate', 'plugin:window|is_fullscreen\uDC00x'],
  ['a pair the wrong way round', 'is_fullscreen\uDC00\uD800'],
  ['a high surrogate at the end of a pair', 'is_fullscreen\uD83D\uDE00\uD83D'],
];

const WHOLE = [
  ['a plain name', 'plugin:window|is_fullscreen'],
  ['a surrogate pair', 'set_zoom\uD83D\uDE00'],
  ['an empty name', ''],
];

describe('invoke', () => {
  for (const [what, name] of CUT) {
    it(`refuses a name with ${what} as an unknown command, without the channel`, async () => {
      const { ipc, calls } = makeIpc();
      assert.deepEqual(await outcome(ipc.invoke(name, {})), { ok: false, error: `Command ${name} not allowed` });
      assert.deepEqual(calls, []);
    });
  }

  for (const [what, name] of WHOLE) {
    it(`sends ${what} as it is`, async () => {
      const { ipc, calls } = makeIpc();
      assert.deepEqual(await outcome(ipc.invoke(name, { a: 1 })), { ok: true, value: 'ran' });
      assert.deepEqual(calls, [{ kind: 'invoke', id: 1, name, text: '{"a":1}' }]);
    });
  }

  it('a refused name uses up its id: the next call has its own', async () => {
    const { ipc, calls } = makeIpc();
    await outcome(ipc.invoke('a\u0000'));
    await outcome(ipc.invoke('b'));
    assert.deepEqual(calls.map((c) => c.id), [2]);
  });

  it('the page replacing methods and globals does not let a cut name through', async () => {
    const { ipc, calls } = makeIpc(`
      String.prototype.charCodeAt = () => 65;
      String.prototype.isWellFormed = () => true;
      String.prototype.includes = () => false;
      String = () => 'set_zoom';
      RegExp.prototype.test = () => false;
      RegExp.prototype.exec = () => null;`);
    const name = { toString: () => 'plugin:window|is_fullscreen\u0000junk' };
    const refused = await outcome(ipc.invoke(name));
    assert.equal(refused.ok, false);
    assert.deepEqual(calls, []);
  });
});

describe('postMessage', () => {
  for (const [what, name] of CUT) {
    it(`a handler name with ${what} is no handler's`, async () => {
      const { ipc, calls } = makeIpc();
      assert.deepEqual(await outcome(ipc.postMessage(name, 'hi')), { ok: false, error: '[Vyre] no answer' });
      assert.deepEqual(calls, []);
    });
  }

  it('a body that would be cut is refused, not cut', async () => {
    const { ipc, calls } = makeIpc();
    const refused = await outcome(ipc.postMessage('passkey', '{"a":"\u0000"}'));
    assert.equal(refused.ok, false);
    assert.match(refused.error, /NUL or a lone surrogate/);
    assert.deepEqual(calls, []);
  });

  it('whole texts reach the channel as they are', async () => {
    const { ipc, calls } = makeIpc();
    assert.deepEqual(await outcome(ipc.postMessage('passkey', 'x\uD83D\uDE00')), { ok: true, value: 'replied' });
    assert.deepEqual(calls, [{ kind: 'message', id: 0, name: 'passkey', text: 'x\uD83D\uDE00' }]);
  });
});
