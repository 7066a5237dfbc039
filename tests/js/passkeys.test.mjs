import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

const NOT_ALLOWED = 'The operation either timed out or was not allowed.';
const b64u = (bytes) => Buffer.from(bytes).toString('base64url');
const bytes = (buffer) => [...new Uint8Array(buffer)];
const buf = (...values) => new Uint8Array(values).buffer;
// The page's objects have the page's prototypes; compare them as data.
const plain = (value) => JSON.parse(JSON.stringify(value));

// A native side that answers "available" and "cancel" at once and keeps
// "create" and "get" open until the test answers them.
const passkeyPage = ({ available = true, refuse = false, ...options } = {}) => {
  const pending = [];
  const page = createPage({
    messages: (name, text) => {
      if (refuse || name !== 'vyrePasskey') return Promise.reject(new Error('no handler'));
      const body = JSON.parse(text);
      if (body.kind === 'available') return JSON.stringify({ available });
      if (body.kind === 'cancel') return '{}';
      return new Promise((resolve) => pending.push({ body, answer: (reply) => resolve(JSON.stringify(reply)) }));
    },
    ...options,
  });
  page.load('passkeys');
  page.pending = pending;
  page.sent = () => page.messages.map((m) => m.body);
  return page;
};

// How a promise stands once pending callbacks have run: { value }, { error },
// or undefined while it waits (a test never hangs on it).
const outcome = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
const settled = async (promise) => {
  let result;
  outcome(promise).then((r) => { result = r; });
  await new Promise(setImmediate);
  return result;
};

const createOptions = (publicKey = {}, extra = {}) => ({
  publicKey: { challenge: buf(1, 2, 3), user: { id: buf(9), name: 'ann', displayName: 'Ann' }, ...publicKey },
  ...extra,
});
const getOptions = (publicKey = {}, extra = {}) => ({ publicKey: { challenge: buf(1, 2, 3), ...publicKey }, ...extra });

const ATTESTATION = {
  authenticatorAttachment: 'platform',
  clientExtensionResults: { credProps: { rk: true } },
  id: b64u([7, 7, 7]),
  response: {
    attestationObject: b64u([0xa3, 1]),
    authenticatorData: b64u([5, 6, 7, 8]),
    clientDataJSON: b64u(Buffer.from('{"type":"webauthn.create"}')),
    publicKey: b64u([0x30, 0x59]),
    publicKeyAlgorithm: -7,
    transports: ['internal'],
  },
};
const ASSERTION = {
  authenticatorAttachment: 'platform',
  clientExtensionResults: {},
  id: b64u([7, 7, 7]),
  response: {
    authenticatorData: b64u([1, 2]),
    clientDataJSON: b64u(Buffer.from('{"type":"webauthn.get"}')),
    signature: b64u([0x30, 0x45]),
    userHandle: b64u([42, 43]),
  },
};

// Runs one create or get to its reply.
const ceremonyWith = async (reply, run = (nav) => nav.credentials.get(getOptions())) => {
  const page = passkeyPage();
  const promise = run(page.window.navigator);
  await page.settle();
  page.pending[0].answer(reply);
  return { page, result: await settled(promise) };
};

describe('installation on an engine without credentials', () => {
  it('defines the interfaces, the container and the flag once, in the main frame only', () => {
    const page = passkeyPage();
    const w = page.window;
    for (const name of ['PublicKeyCredential', 'CredentialsContainer',
      'AuthenticatorAttestationResponse', 'AuthenticatorAssertionResponse']) {
      assert.equal(typeof w[name], 'function', name);
      assert.throws(() => new w[name](), (e) => e instanceof w.TypeError && e.message === 'Illegal constructor', name);
      assert.throws(() => w[name](), w.TypeError, name);
    }
    assert.ok(w.navigator.credentials instanceof w.CredentialsContainer);
    for (const name of ['create', 'get', 'store', 'preventSilentAccess']) {
      assert.equal(typeof w.navigator.credentials[name], 'function', name);
    }
    assert.deepEqual(Object.getOwnPropertyDescriptor(w, '__VYRE_PASSKEYS__'),
      { value: true, writable: false, enumerable: false, configurable: false });
    const create = w.CredentialsContainer.prototype.create;
    page.load('passkeys');
    assert.equal(w.CredentialsContainer.prototype.create, create, 'a second run changes nothing');

    const top = createPage();
    const frame = createPage({ parent: top, url: 'https://other.example/' }).load('passkeys');
    assert.equal(frame.window.PublicKeyCredential, undefined);
    assert.equal('__VYRE_PASSKEYS__' in frame.window, false);
  });

  it('answers non-public-key requests as an engine without credentials would', async () => {
    const page = passkeyPage();
    const c = page.window.navigator.credentials;
    for (const [name, run] of [
      ['create()', () => c.create()],
      ['create({password})', () => c.create({ password: {} })],
      ['get({})', () => c.get({})],
      ['store', () => c.store({})],
    ]) {
      const { error } = await settled(run());
      assert.ok(error instanceof DOMException && error.name === 'NotSupportedError', name);
    }
    assert.equal(await c.preventSilentAccess(), undefined);
    assert.deepEqual(page.messages, []);
  });

  it('resolves the static availability methods', async () => {
    const w = passkeyPage().window;
    assert.equal(await w.PublicKeyCredential.isConditionalMediationAvailable(), false);
    assert.deepEqual({ ...await w.PublicKeyCredential.getClientCapabilities() }, {
      conditionalCreate: false, conditionalGet: false, hybridTransport: false,
      passkeyPlatformAuthenticator: true, relatedOrigins: false, signalAllAcceptedCredentials: false,
      signalCurrentUserDetails: false, signalUnknownCredential: false,
      userVerifyingPlatformAuthenticator: false, 'extension:credProps': true,
    });
  });
});

describe('installation on an engine with credentials', () => {
  const enginePage = (setup = () => {}) => {
    const calls = [];
    const page = passkeyPage({
      setup: (w) => {
        w.PublicKeyCredential = function PublicKeyCredential() {};
        w.PublicKeyCredential.isUserVerifyingPlatformAuthenticatorAvailable = () => 'engine';
        w.CredentialsContainer = function CredentialsContainer() {};
        w.CredentialsContainer.prototype.create = function (...args) { calls.push({ kind: 'create', self: this, args }); return Promise.resolve('engine'); };
        w.CredentialsContainer.prototype.get = function (...args) { calls.push({ kind: 'get', self: this, args }); return Promise.resolve('engine'); };
        w.navigator.credentials = new w.CredentialsContainer();
        setup(w);
      },
    });
    return { page, calls };
  };

  it('keeps the engine path for requests without publicKey, with the same this and arguments', async () => {
    const { page, calls } = enginePage();
    const c = page.window.navigator.credentials;
    const options = { password: {} };
    assert.equal(await c.create(options, 'more'), 'engine');
    assert.equal(await c.get(), 'engine');
    assert.deepEqual(calls.map(({ kind, self, args }) => ({ kind, self: self === c, args })),
      [{ kind: 'create', self: true, args: [options, 'more'] }, { kind: 'get', self: true, args: [] }]);
    assert.deepEqual(page.messages, []);
  });

  it('replaces availability, adds no getClientCapabilities the engine lacks, and leaves a frozen API alone', async () => {
    const { page } = enginePage();
    const P = page.window.PublicKeyCredential;
    assert.equal(await P.isUserVerifyingPlatformAuthenticatorAvailable(), false);
    assert.equal(P.getClientCapabilities, undefined);
    assert.equal(typeof P.parseRequestOptionsFromJSON, 'function');

    const frozen = enginePage((w) => { Object.freeze(w.CredentialsContainer.prototype); });
    assert.equal(await frozen.page.window.navigator.credentials.create(createOptions()), 'engine');
  });
});

describe('requests that never reach the native side', () => {
  it('a conditional create rejects at once with NotAllowedError', async () => {
    const page = passkeyPage();
    const { error } = await settled(page.window.navigator.credentials.create(createOptions({}, { mediation: 'conditional' })));
    assert.ok(error instanceof DOMException);
    assert.deepEqual([error.name, error.message], ['NotAllowedError', NOT_ALLOWED]);
    assert.deepEqual(page.messages, []);
  });

  it('a conditional get waits until its signal aborts, with the reason', async () => {
    const page = passkeyPage();
    const c = page.window.navigator.credentials;
    const controller = new AbortController();
    const waiting = c.get(getOptions({}, { mediation: 'conditional', signal: controller.signal }));
    assert.equal(await settled(waiting), undefined);
    page.clock.runAll();
    assert.equal(await settled(waiting), undefined);
    const reason = new Error('left');
    controller.abort(reason);
    assert.equal((await settled(waiting)).error, reason);

    const early = new AbortController();
    early.abort('early');
    assert.equal((await settled(c.get(getOptions({}, { mediation: 'conditional', signal: early.signal })))).error, 'early');
    assert.deepEqual(page.messages, []);
  });

  it('an options error rejects with it and posts nothing', async () => {
    const page = passkeyPage();
    const c = page.window.navigator.credentials;
    for (const [name, run] of [
      ['no user', () => c.create({ publicKey: { challenge: buf(1) } })],
      ['challenge text', () => c.get(getOptions({ challenge: 'abc' }))],
      ['user id array', () => c.create(createOptions({ user: { id: [1, 2] } }))],
      ['descriptor id object', () => c.get(getOptions({ allowCredentials: [{ type: 'public-key', id: {} }] }))],
      ['params not a list', () => c.create(createOptions({ pubKeyCredParams: 5 }))],
    ]) {
      const { error } = await settled(run());
      assert.ok(error instanceof page.window.TypeError || error instanceof TypeError, name);
    }
    const { error } = await settled(c.get(getOptions({ challenge: 'abc' })));
    assert.equal(error.message, 'Expected an ArrayBuffer or a view of one');
    assert.deepEqual(page.messages, []);
  });

  it('an already aborted signal rejects with its reason, or an AbortError without one', async () => {
    const page = passkeyPage();
    const c = page.window.navigator.credentials;
    const controller = new AbortController();
    controller.abort('why');
    assert.equal((await settled(c.get(getOptions({}, { signal: controller.signal })))).error, 'why');
    const bare = { aborted: true, addEventListener() {}, removeEventListener() {} };
    const { error } = await settled(c.create(createOptions({}, { signal: bare })));
    assert.deepEqual([error instanceof DOMException, error.name, error.message], [true, 'AbortError', 'The operation was aborted.']);
    assert.deepEqual(page.messages, []);
  });
});

describe('the request as posted', () => {
  it('carries every create option the native side reads, and nothing else', async () => {
    const page = passkeyPage();
    page.activate();
    page.window.navigator.credentials.create({
      publicKey: {
        challenge: buf(1, 2, 3),
        rp: { id: 'app.example', name: 'App' },
        user: { id: buf(0xfb, 0xff), name: 'ann', displayName: 42, icon: 'x' },
        pubKeyCredParams: [{ type: 'public-key', alg: -7, extra: 1 }, { alg: -257 }],
        excludeCredentials: [{ type: 'public-key', id: buf(4), transports: ['usb'] }],
        authenticatorSelection: { authenticatorAttachment: 'platform', residentKey: 'required', userVerification: 'required' },
        extensions: { credProps: 'yes', prf: {} },
        attestation: 'direct',
        timeout: 60000,
      },
    });
    await page.settle();
    assert.deepEqual(page.messages, [{
      name: 'vyrePasskey',
      body: {
        id: 1,
        kind: 'create',
        publicKey: {
          challenge: 'AQID',
          rp: { id: 'app.example' },
          user: { id: '-_8', name: 'ann', displayName: '42' },
          pubKeyCredParams: [{ type: 'public-key', alg: -7 }, { alg: -257 }],
          excludeCredentials: [{ type: 'public-key', id: 'BA' }],
          authenticatorSelection: { authenticatorAttachment: 'platform', userVerification: 'required' },
          extensions: { credProps: true },
        },
        userActive: true,
      },
    }]);
  });

  it('leaves out what the options leave out', async () => {
    const page = passkeyPage();
    const c = page.window.navigator.credentials;
    c.create({ publicKey: { challenge: buf(1), user: { id: buf(2) } } });
    c.get({ publicKey: { challenge: buf(1) } });
    c.get({ publicKey: { challenge: buf(1), rpId: 'app.example', allowCredentials: [{ type: 'public-key', id: buf(3) }] } });
    c.get({ publicKey: { challenge: buf(1), userVerification: 'required', hints: ['client-device'] } });
    c.create({ publicKey: { challenge: buf(1), user: { id: buf(2) }, authenticatorSelection: { residentKey: 'required' } } });
    await page.settle();
    assert.deepEqual(page.sent(), [
      { id: 1, kind: 'create', publicKey: { challenge: 'AQ', rp: {}, user: { id: 'Ag', name: '', displayName: '' } }, userActive: false },
      { id: 2, kind: 'get', publicKey: { challenge: 'AQ' }, userActive: false },
      { id: 3, kind: 'get', publicKey: { challenge: 'AQ', rpId: 'app.example', allowCredentials: [{ type: 'public-key', id: 'Aw' }] }, userActive: false },
      { id: 4, kind: 'get', publicKey: { challenge: 'AQ', userVerification: 'required' }, userActive: false },
      { id: 5, kind: 'create', publicKey: { challenge: 'AQ', rp: {}, user: { id: 'Ag', name: '', displayName: '' }, authenticatorSelection: {} }, userActive: false },
    ]);
  });

  it('counts a page without user activation as active', async () => {
    const page = passkeyPage({ setup: (w) => { delete w.navigator.userActivation; } });
    page.window.navigator.credentials.get(getOptions());
    await page.settle();
    assert.equal(page.sent()[0].userActive, true);
  });

  // Node's buffers come from another realm than the page's, as a frame's would.
  describe('takes the bytes a buffer or view covers', () => {
    const backing = new Uint8Array([0, 1, 2, 3, 4, 5, 6, 7]);
    for (const [name, make, expected] of [
      ['a foreign ArrayBuffer', () => backing.buffer, [0, 1, 2, 3, 4, 5, 6, 7]],
      ['a page ArrayBuffer', (w) => new w.Uint8Array([9, 8]).buffer, [9, 8]],
      ['a Uint8Array with offset and length', () => new Uint8Array(backing.buffer, 2, 3), [2, 3, 4]],
      ['a DataView with offset and length', () => new DataView(backing.buffer, 5, 2), [5, 6]],
      ['a Uint16Array', () => new Uint16Array(backing.buffer, 4, 1), [4, 5]],
      ['an empty view', () => new Uint8Array(backing.buffer, 8), []],
    ]) {
      it(name, async () => {
        const page = passkeyPage();
        page.window.navigator.credentials.get(getOptions({ challenge: make(page.window) }));
        await page.settle();
        assert.equal(page.sent()[0].publicKey.challenge, b64u(expected));
      });
    }
  });
});

describe('endings of a ceremony', () => {
  // Each timeout ends the ceremony exactly when it says, with a cancel.
  describe('timeout', () => {
    for (const [timeout, ms] of [
      [1000, 30000], [10000000, 600000], [45000, 45000], [0, 300000], [-5, 300000], ['60000', 300000],
      [undefined, 300000], [NaN, 300000],
    ]) {
      it(`${String(timeout)} -> ${ms} ms`, async () => {
        const page = passkeyPage();
        const promise = page.window.navigator.credentials.get(getOptions({ timeout }));
        await page.settle();
        page.clock.advance(ms - 1);
        assert.equal(await settled(promise), undefined);
        page.clock.advance(1);
        const { error } = await settled(promise);
        assert.deepEqual([error.name, error.message], ['NotAllowedError', NOT_ALLOWED]);
        assert.deepEqual(page.sent().slice(1), [{ kind: 'cancel', id: 1 }]);
      });
    }
  });

  it('an abort while pending rejects with the reason, cancels that ceremony, and outlives its reply', async () => {
    const page = passkeyPage();
    const c = page.window.navigator.credentials;
    const first = outcome(c.get(getOptions()));
    const controller = new AbortController();
    const promise = c.create(createOptions({}, { signal: controller.signal }));
    await page.settle();
    const reason = new Error('gone');
    controller.abort(reason);
    assert.equal((await settled(promise)).error, reason);
    assert.deepEqual(page.sent().slice(2), [{ kind: 'cancel', id: 2 }]);
    page.pending[1].answer(ATTESTATION);
    assert.equal((await settled(promise)).error, reason);
    page.hide();
    page.clock.runAll();
    await page.settle();
    assert.deepEqual(page.sent().filter((m) => m.kind === 'cancel'), [{ kind: 'cancel', id: 2 }, { kind: 'cancel', id: 1 }]);
    assert.equal((await first).error.name, 'NotAllowedError');
  });

  it('pagehide rejects with NotAllowedError and cancels', async () => {
    const page = passkeyPage();
    const promise = page.window.navigator.credentials.get(getOptions());
    await page.settle();
    page.hide();
    const { error } = await settled(promise);
    assert.deepEqual([error instanceof DOMException, error.name, error.message], [true, 'NotAllowedError', NOT_ALLOWED]);
    assert.deepEqual(page.sent().slice(1), [{ kind: 'cancel', id: 1 }]);
  });

  // A signal that tells which listeners it holds.
  const watchedSignal = () => ({
    aborted: false,
    listeners: [],
    addEventListener(type, fn) { this.listeners.push({ type, fn }); },
    removeEventListener(type, fn) { this.listeners = this.listeners.filter((l) => l.type !== type || l.fn !== fn); },
  });
  const pagehideListeners = (page) => (page._windowTarget._listeners.get('pagehide') || []).length;

  it('a reply disarms abort, pagehide and timer', async () => {
    const signal = watchedSignal();
    const { page, result } = await ceremonyWith(ASSERTION, (nav) => nav.credentials.get(getOptions({}, { signal })));
    assert.ok(result.value);
    assert.deepEqual([signal.listeners.length, pagehideListeners(page), page.clock.pending], [0, 0, 0]);
    page.hide();
    await page.settle();
    assert.deepEqual(page.sent().map((m) => m.kind), ['get']);
  });

  it('a timeout disarms the signal and pagehide', async () => {
    const page = passkeyPage();
    const signal = watchedSignal();
    const promise = outcome(page.window.navigator.credentials.get(getOptions({}, { signal })));
    await page.settle();
    assert.deepEqual([signal.listeners.length, pagehideListeners(page)], [1, 1]);
    page.clock.runAll();
    assert.equal((await promise).error.name, 'NotAllowedError');
    assert.deepEqual([signal.listeners.length, pagehideListeners(page)], [0, 0]);
  });

  describe('error replies', () => {
    for (const name of ['NotAllowedError', 'SecurityError', 'InvalidStateError', 'NotSupportedError']) {
      it(`${name} -> DOMException with the fixed text`, async () => {
        const { result: { error } } = await ceremonyWith({ error: name, message: '' });
        assert.ok(error instanceof DOMException);
        assert.deepEqual([error.name, error.message], [name, NOT_ALLOWED]);
      });
    }
    it('TypeError -> TypeError "Invalid options"', async () => {
      const { page, result: { error } } = await ceremonyWith({ error: 'TypeError', message: '' });
      assert.ok(error instanceof page.window.TypeError);
      assert.equal(error.message, 'Invalid options');
    });
  });

  describe('without a handler it is not allowed', () => {
    for (const [name, options] of [
      ['no IPC object', {}],
      ['an IPC object without postMessage', { native: true }],
      ['a refused post', { messages: () => { throw new Error('no handler'); } }],
    ]) {
      it(name, async () => {
        const page = createPage(options).load('passkeys');
        const { error } = await settled(page.window.navigator.credentials.get(getOptions()));
        assert.deepEqual([error.name, error.message], ['NotAllowedError', NOT_ALLOWED]);
        assert.equal(await page.window.PublicKeyCredential.isUserVerifyingPlatformAuthenticatorAvailable(), false);
      });
    }
  });
});

describe('availability', () => {
  it('a failure asks again; an answer is cached', async () => {
    let answer = () => Promise.reject(new Error('no handler'));
    const page = createPage({ messages: (_, text) => answer(text) }).load('passkeys');
    const available = async () => (await page.window.PublicKeyCredential.getClientCapabilities()).passkeyPlatformAuthenticator;
    assert.equal(await available(), false);
    answer = () => JSON.stringify({ error: 'NotAllowedError', message: '' });
    assert.equal(await available(), false);
    answer = () => JSON.stringify({ available: true });
    assert.equal(await available(), true);
    answer = () => JSON.stringify({ available: false });
    assert.equal(await available(), true);
    // Available, but presence is all it checks: never "user verifying".
    assert.equal(await page.window.PublicKeyCredential.isUserVerifyingPlatformAuthenticatorAvailable(), false);
    assert.equal((await page.window.PublicKeyCredential.getClientCapabilities()).userVerifyingPlatformAuthenticator, false);
    assert.deepEqual(page.messages.map((m) => m.body), [{ kind: 'available' }, { kind: 'available' }, { kind: 'available' }]);
  });

  it('a false answer is cached too', async () => {
    const page = passkeyPage({ available: false });
    const P = page.window.PublicKeyCredential;
    assert.equal(await P.isUserVerifyingPlatformAuthenticatorAvailable(), false);
    assert.equal(await P.isUserVerifyingPlatformAuthenticatorAvailable(), false);
    const capabilities = await P.getClientCapabilities();
    assert.deepEqual([capabilities.passkeyPlatformAuthenticator, capabilities.userVerifyingPlatformAuthenticator], [false, false]);
    assert.equal(page.messages.length, 1);
  });
});

describe('the credential', () => {
  it('an assertion reads like the engine\'s: no own keys, instanceof, enumerable fields, overwritable toJSON', async () => {
    const { page, result: { value: credential } } = await ceremonyWith(ASSERTION);
    const w = page.window;
    assert.ok(credential instanceof w.PublicKeyCredential);
    assert.ok(credential.response instanceof w.AuthenticatorAssertionResponse);
    assert.deepEqual(Object.keys(credential), []);
    assert.deepEqual(Object.keys(credential.response), []);
    const listed = [];
    for (const key in credential) listed.push(key);
    assert.deepEqual(listed.sort(), ['authenticatorAttachment', 'getClientExtensionResults', 'id', 'rawId', 'response', 'toJSON', 'type']);
    assert.deepEqual([credential.id, credential.type, credential.authenticatorAttachment], [ASSERTION.id, 'public-key', 'platform']);
    assert.deepEqual(bytes(credential.rawId), [7, 7, 7]);
    assert.equal(Object.prototype.toString.call(credential.rawId), '[object ArrayBuffer]');
    const r = credential.response;
    assert.deepEqual([bytes(r.authenticatorData), bytes(r.signature), bytes(r.userHandle)], [[1, 2], [0x30, 0x45], [42, 43]]);
    assert.equal(Buffer.from(r.clientDataJSON).toString(), '{"type":"webauthn.get"}');
    assert.deepEqual(plain(credential.toJSON()), {
      id: ASSERTION.id, rawId: ASSERTION.id, type: 'public-key', authenticatorAttachment: 'platform',
      clientExtensionResults: {}, response: { ...ASSERTION.response },
    });
    assert.throws(() => { credential.id = 'x'; }, TypeError);
    credential.toJSON = () => 'mine';
    assert.equal(JSON.stringify(credential), '"mine"');
  });

  for (const [name, userHandle] of [['empty', ''], ['missing', undefined]]) {
    it(`an assertion whose userHandle is ${name} has null for it`, async () => {
      const reply = { ...ASSERTION, response: { ...ASSERTION.response, userHandle } };
      const { result: { value } } = await ceremonyWith(reply);
      assert.equal(value.response.userHandle, null);
      assert.equal(value.toJSON().response.userHandle, null);
    });
  }

  it('an attestation gives fresh copies from its methods and the texts from toJSON', async () => {
    const { page, result: { value: credential } } = await ceremonyWith(ATTESTATION, (nav) => nav.credentials.create(createOptions()));
    const r = credential.response;
    assert.ok(r instanceof page.window.AuthenticatorAttestationResponse);
    assert.deepEqual(bytes(r.attestationObject), [0xa3, 1]);
    assert.deepEqual(bytes(r.getAuthenticatorData()), [5, 6, 7, 8]);
    assert.deepEqual(bytes(r.getPublicKey()), [0x30, 0x59]);
    assert.equal(r.getPublicKeyAlgorithm(), -7);
    for (const method of ['getTransports', 'getAuthenticatorData', 'getPublicKey']) {
      assert.notEqual(r[method](), r[method](), method);
    }
    r.getTransports().push('usb');
    new Uint8Array(r.getAuthenticatorData())[0] = 0;
    assert.deepEqual([...r.getTransports()], ['internal']);
    assert.deepEqual(bytes(r.getAuthenticatorData()), [5, 6, 7, 8]);
    credential.getClientExtensionResults().credProps = null;
    assert.deepEqual(plain(credential.getClientExtensionResults()), { credProps: { rk: true } });
    const json = credential.toJSON();
    json.response.transports.push('usb');
    assert.deepEqual(plain(credential.toJSON()), {
      id: ATTESTATION.id, rawId: ATTESTATION.id, type: 'public-key', authenticatorAttachment: 'platform',
      clientExtensionResults: { credProps: { rk: true } }, response: { ...ATTESTATION.response },
    });
  });
});

describe('options from JSON', () => {
  const w = passkeyPage().window;
  const P = w.PublicKeyCredential;

  it('turns the base64url members into buffers and keeps the rest', () => {
    const options = P.parseCreationOptionsFromJSON({
      rp: { id: 'app.example', name: 'App' },
      user: { id: '-_8', name: 'ann', displayName: 'Ann' },
      challenge: 'AQID',
      pubKeyCredParams: [{ type: 'public-key', alg: -7 }],
      excludeCredentials: [{ type: 'public-key', id: 'BA', transports: ['internal'] }],
      timeout: 60000,
      attestation: 'none',
    });
    assert.deepEqual(bytes(options.challenge), [1, 2, 3]);
    assert.deepEqual(bytes(options.user.id), [0xfb, 0xff]);
    assert.deepEqual(bytes(options.excludeCredentials[0].id), [4]);
    assert.deepEqual(plain([options.excludeCredentials[0].transports, options.timeout, options.rp.id, options.user.name]),
      [['internal'], 60000, 'app.example', 'ann']);

    const request = P.parseRequestOptionsFromJSON({ challenge: 'AQ==', rpId: 'app.example', allowCredentials: [{ type: 'public-key', id: 'Aw' }] });
    assert.deepEqual([bytes(request.challenge), bytes(request.allowCredentials[0].id), request.rpId], [[1], [3], 'app.example']);
    assert.deepEqual(plain(P.parseRequestOptionsFromJSON({ challenge: 'AQ' }).allowCredentials), []);
  });

  it('round-trips into a create request', async () => {
    const page = passkeyPage();
    const parsed = page.window.PublicKeyCredential.parseCreationOptionsFromJSON({
      rp: { name: 'App' }, user: { id: 'Ag', name: 'a', displayName: 'A' }, challenge: 'AQ', pubKeyCredParams: [],
    });
    page.window.navigator.credentials.create({ publicKey: parsed });
    await page.settle();
    assert.deepEqual(page.sent()[0].publicKey, {
      challenge: 'AQ', rp: {}, user: { id: 'Ag', name: 'a', displayName: 'A' }, pubKeyCredParams: [], excludeCredentials: [],
    });
  });

  const creation = { rp: { name: 'App' }, user: { id: 'Ag', name: 'a', displayName: 'A' }, challenge: 'AQ', pubKeyCredParams: [] };
  for (const [name, json] of [
    ['challenge with +', { ...creation, challenge: 'a+b' }],
    ['challenge of 5 characters', { ...creation, challenge: 'AAAAA' }],
    ['user id with a space', { ...creation, user: { ...creation.user, id: 'A g' } }],
    ['descriptor id bad', { ...creation, excludeCredentials: [{ type: 'public-key', id: '*' }] }],
  ]) {
    it(`bad base64url (${name}) throws an EncodingError`, () => {
      assert.throws(() => P.parseCreationOptionsFromJSON(json), (e) => e instanceof DOMException && e.name === 'EncodingError');
    });
  }
  assert.throws(() => P.parseRequestOptionsFromJSON({ challenge: '!!' }), (e) => e.name === 'EncodingError');

  for (const [name, run] of [
    ['no argument', () => P.parseCreationOptionsFromJSON()],
    ['no rp', () => P.parseCreationOptionsFromJSON({ ...creation, rp: undefined })],
    ['no rp name', () => P.parseCreationOptionsFromJSON({ ...creation, rp: {} })],
    ['no user', () => P.parseCreationOptionsFromJSON({ ...creation, user: undefined })],
    ['no user displayName', () => P.parseCreationOptionsFromJSON({ ...creation, user: { id: 'Ag', name: 'a' } })],
    ['no challenge', () => P.parseCreationOptionsFromJSON({ ...creation, challenge: undefined })],
    ['no pubKeyCredParams', () => P.parseCreationOptionsFromJSON({ ...creation, pubKeyCredParams: undefined })],
    ['a parameter without alg', () => P.parseCreationOptionsFromJSON({ ...creation, pubKeyCredParams: [{ type: 'public-key' }] })],
    ['a descriptor without type', () => P.parseCreationOptionsFromJSON({ ...creation, excludeCredentials: [{ id: 'AQ' }] })],
    ['request without challenge', () => P.parseRequestOptionsFromJSON({})],
  ]) {
    it(`a missing required member (${name}) throws a TypeError`, () => {
      assert.throws(run, (e) => e instanceof w.TypeError);
    });
  }
});
