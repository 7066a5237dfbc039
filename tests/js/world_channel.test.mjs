import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const source = readFileSync('src/app/extensions/scripts/world_channel.js', 'utf8');
const NAME = 'vyre-extension:reader';

// A frame's world with the engine's message handlers `handlers`; `reply(message)`
// gives what the engine's promise settles with (a thrown error rejects it).
const frame = ({ handlers = null, reply = () => 'answer', top = true, origin = 'https://a.example' } = {}) => {
  const posted = [];
  const context = vm.createContext({ Promise, origin });
  context.self = context;
  context.top = top ? context : {};
  const handler = { postMessage: (message) => {
    posted.push(message);
    try {
      return Promise.resolve(reply(message));
    } catch (error) {
      return Promise.reject(error);
    }
  } };
  context.webkit = { messageHandlers: handlers ?? { [NAME]: handler } };
  const run = () => vm.runInContext(`(${source})(${JSON.stringify(NAME)})`, context);
  run();
  return { context, posted, run };
};

// What the callback got: [reply, error].
const ask = (post, text = '{"api":"tabs.query"}') => new Promise((resolve) => post(text, (...got) => resolve(got)));

describe('an extension world\'s channel', () => {
  const cases = [
    { name: 'answers with the reply text', reply: () => '{"ok":true}', got: ['{"ok":true}', ''] },
    { name: 'takes an answer that is no text for none', reply: () => 42, got: [null, '[Vyre] no answer'] },
    { name: 'passes on the program\'s refusal',
      reply: () => { throw new Error('the message is too large'); }, got: [null, '[Vyre] the message is too large'] },
    { name: 'passes on a refusal given as text', reply: () => { throw 'no answer'; }, got: [null, '[Vyre] no answer'] },
  ];
  for (const c of cases) {
    it(c.name, async () => {
      const { context } = frame({ reply: c.reply });
      assert.deepEqual(await ask(context.__vyreExtensionPost), c.got);
    });
  }

  it('sends the text with the frame\'s origin and whether it is the top frame', async () => {
    for (const top of [true, false]) {
      const { context, posted } = frame({ top, origin: 'null' });
      await ask(context.__vyreExtensionPost, 'body');
      assert.deepEqual(JSON.parse(JSON.stringify(posted)), [{ body: 'body', origin: 'null', main: top }]);
    }
  });

  it('refuses to speak for the frame\'s next document and sends nothing', async () => {
    const { context, posted } = frame();
    const kept = context.__vyreExtensionPost;
    vm.runInContext('Object.setPrototypeOf(globalThis, Object.create(Object.getPrototypeOf(globalThis)))', context);
    assert.deepEqual(await ask(kept), [null, '[Vyre] the message is not allowed']);
    assert.equal(posted.length, 0);
  });

  it('is made once in a document, by its first content script', () => {
    const { context, run } = frame();
    const first = context.__vyreExtensionPost;
    run();
    assert.equal(context.__vyreExtensionPost, first);
    assert.equal(Object.keys(context).includes('__vyreExtensionPost'), false, 'not enumerable');
  });

  it('is not made where the world has no handler of its name', () => {
    const { context } = frame({ handlers: { 'vyre-extension:other': { postMessage() {} } } });
    assert.equal(context.__vyreExtensionPost, undefined);
  });

  it('ignores a call without a callback', () => {
    const { context, posted } = frame();
    context.__vyreExtensionPost('text');
    assert.equal(posted.length, 0);
  });
});
