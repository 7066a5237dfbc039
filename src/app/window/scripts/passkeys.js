// Passkeys through the app's own authenticator: public-key requests of
// navigator.credentials go to the native "vyrePasskey" handler as JSON, and
// its reply comes back as a credential that reads like the engine's own.
// Everything else keeps the engine's path. An engine without Credential
// Management gets the interfaces sites test for, defined here.
(() => {
  'use strict';
  if (window.top !== window || window.__VYRE_PASSKEYS__) return;

  // Taken now, before page code can replace them.
  const { defineProperty, create: createObject, keys: keysOf } = Object;
  const tagOf = Function.prototype.call.bind(Object.prototype.toString);
  const { stringify, parse } = JSON;
  const { isView } = ArrayBuffer;
  const { fromCharCode } = String;
  const btoa = window.btoa;
  const atob = window.atob;
  const DOMExceptionClass = window.DOMException;
  const setTimer = window.setTimeout;
  const clearTimer = window.clearTimeout;

  const HANDLER = 'vyrePasskey';
  const MIN_TIMEOUT = 30000;
  const MAX_TIMEOUT = 600000;
  const DEFAULT_TIMEOUT = 300000;
  const NOT_ALLOWED_TEXT = 'The operation either timed out or was not allowed.';

  const notAllowed = () => new DOMExceptionClass(NOT_ALLOWED_TEXT, 'NotAllowedError');
  const notSupported = () => new DOMExceptionClass('The operation is not supported.', 'NotSupportedError');
  const illegal = () => { throw new TypeError('Illegal constructor'); };

  // --- interfaces an engine without Credential Management lacks ---------------

  const defineInterface = (name, methods = {}) => {
    const Interface = function () { illegal(); };
    defineProperty(Interface, 'name', { value: name });
    const proto = Interface.prototype;
    for (const key of keysOf(methods)) {
      defineProperty(proto, key, { value: methods[key], writable: true, enumerable: true, configurable: true });
    }
    defineProperty(proto, Symbol.toStringTag, { value: name, configurable: true });
    defineProperty(Interface, 'prototype', { writable: false });
    return Interface;
  };

  const provide = (name, make) => {
    if (typeof window[name] === 'function') return;
    try {
      defineProperty(window, name, { value: make(), writable: true, configurable: true });
    } catch (_) {
      // A window that refuses new globals keeps what it has.
    }
  };

  const engineHadCredentials = typeof window.PublicKeyCredential === 'function'
    && typeof window.CredentialsContainer === 'function';
  if (!engineHadCredentials) {
    provide('PublicKeyCredential', () => defineInterface('PublicKeyCredential'));
    provide('AuthenticatorAttestationResponse', () => defineInterface('AuthenticatorAttestationResponse'));
    provide('AuthenticatorAssertionResponse', () => defineInterface('AuthenticatorAssertionResponse'));
    // What an engine without credentials answers; the public-key requests are
    // taken over below.
    provide('CredentialsContainer', () => defineInterface('CredentialsContainer', {
      create() { return Promise.reject(notSupported()); },
      get() { return Promise.reject(notSupported()); },
      store() { return Promise.reject(notSupported()); },
      preventSilentAccess() { return Promise.resolve(undefined); },
    }));
    const Container = window.CredentialsContainer;
    if (typeof Container === 'function' && window.navigator && window.navigator.credentials === undefined) {
      try {
        defineProperty(window.navigator, 'credentials', {
          value: createObject(Container.prototype), enumerable: true, configurable: true,
        });
      } catch (_) {
        // Without a container the page sees no credentials, as before.
      }
    }
  }

  const PublicKeyCredential = window.PublicKeyCredential;
  const CredentialsContainer = window.CredentialsContainer;
  if (typeof PublicKeyCredential !== 'function' || typeof CredentialsContainer !== 'function') return;
  const AttestationResponse = window.AuthenticatorAttestationResponse;
  const AssertionResponse = window.AuthenticatorAssertionResponse;

  defineProperty(window, '__VYRE_PASSKEYS__', { value: true });
  const engineCreate = CredentialsContainer.prototype.create;
  const engineGet = CredentialsContainer.prototype.get;

  // --- bytes --------------------------------------------------------------------

  const bytesOf = (source) => {
    if (isView(source)) return new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
    if (tagOf(source) === '[object ArrayBuffer]') return new Uint8Array(source);
    throw new TypeError('Expected an ArrayBuffer or a view of one');
  };

  const toBase64Url = (bytes) => {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  };

  const fromBase64Url = (text) => {
    let base64 = String(text).replace(/-/g, '+').replace(/_/g, '/');
    while (base64.length % 4 !== 0) base64 += '=';
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes.buffer;
  };

  // --- requests -------------------------------------------------------------------

  const isUserActive = () => {
    const activation = window.navigator && window.navigator.userActivation;
    return activation ? Boolean(activation.isActive) : true;
  };

  // Absent stays absent; anything else is iterated as the engine would.
  const listOf = (value, each) => {
    if (value === undefined) return undefined;
    const list = [];
    for (const item of value) list.push(each(item));
    return list;
  };

  const descriptor = (d) => ({ type: d.type, id: toBase64Url(bytesOf(d.id)) });
  const textOf = (value) => (value === undefined || value === null ? '' : String(value));
  const optionalText = (value) => (value === undefined ? undefined : String(value));
  const required = (value, name) => {
    if (value === undefined || value === null) throw new TypeError(`Missing required member "${name}"`);
    return value;
  };

  const createRequest = (publicKey) => {
    const user = required(publicKey.user, 'user');
    const { rp, authenticatorSelection, extensions } = publicKey;
    return {
      kind: 'create',
      publicKey: {
        challenge: toBase64Url(bytesOf(publicKey.challenge)),
        rp: { id: rp === undefined || rp === null ? undefined : rp.id },
        user: { id: toBase64Url(bytesOf(user.id)), name: textOf(user.name), displayName: textOf(user.displayName) },
        pubKeyCredParams: listOf(publicKey.pubKeyCredParams, (p) => ({ type: p.type, alg: p.alg })),
        excludeCredentials: listOf(publicKey.excludeCredentials, descriptor),
        authenticatorSelection: authenticatorSelection === undefined || authenticatorSelection === null
          ? undefined : {
            authenticatorAttachment: authenticatorSelection.authenticatorAttachment,
            userVerification: optionalText(authenticatorSelection.userVerification),
          },
        extensions: extensions === undefined || extensions === null
          ? undefined : { credProps: Boolean(extensions.credProps) },
      },
      userActive: isUserActive(),
    };
  };

  const getRequest = (publicKey) => ({
    kind: 'get',
    publicKey: {
      challenge: toBase64Url(bytesOf(publicKey.challenge)),
      rpId: publicKey.rpId,
      userVerification: optionalText(publicKey.userVerification),
      allowCredentials: listOf(publicKey.allowCredentials, descriptor),
    },
    userActive: isUserActive(),
  });

  // --- transport --------------------------------------------------------------------

  // Looked up at each call: the handler may come after this script.
  const transport = () => {
    const ipc = window.__VYRE_IPC__;
    if (!ipc || typeof ipc.postMessage !== 'function') return null;
    return (message) => ipc.postMessage(HANDLER, stringify(message));
  };

  const call = async (message) => {
    const send = transport();
    if (!send) throw notAllowed();
    let reply;
    try {
      reply = parse(await send(message));
    } catch (_) {
      throw notAllowed();
    }
    if (reply === null || typeof reply !== 'object') throw notAllowed();
    if (reply.error === 'TypeError') throw new TypeError(reply.message || 'Invalid options');
    if (reply.error !== undefined) throw new DOMExceptionClass(reply.message || NOT_ALLOWED_TEXT, String(reply.error));
    return reply;
  };

  let nextId = 0;
  let available;

  const isAvailable = () => {
    if (available !== undefined) return Promise.resolve(available);
    return call({ kind: 'available' }).then((reply) => {
      available = Boolean(reply.available);
      return available;
    }, () => false);
  };

  // --- credentials ----------------------------------------------------------------------

  // Fields as getters on a shape between the object and the engine's class,
  // so that instanceof holds, own keys are none and for...in lists them.
  const shaped = (Engine, values) => {
    const base = typeof Engine === 'function' && Engine.prototype ? Engine.prototype : Object.prototype;
    const shape = createObject(base);
    for (const key of keysOf(values)) {
      const value = values[key];
      if (typeof value === 'function') {
        defineProperty(shape, key, { value, writable: true, enumerable: true, configurable: true });
      } else {
        defineProperty(shape, key, { get: () => value, enumerable: true, configurable: true });
      }
    }
    return createObject(shape);
  };

  const credentialFrom = (reply) => {
    const r = reply.response || {};
    const attestation = typeof r.attestationObject === 'string';
    const userHandle = typeof r.userHandle === 'string' && r.userHandle !== '' ? r.userHandle : null;
    const transports = Array.isArray(r.transports) ? r.transports.slice() : [];
    let response;
    let responseJSON;
    if (attestation) {
      const authenticatorData = fromBase64Url(r.authenticatorData);
      const publicKey = typeof r.publicKey === 'string' ? fromBase64Url(r.publicKey) : null;
      response = shaped(AttestationResponse, {
        clientDataJSON: fromBase64Url(r.clientDataJSON),
        attestationObject: fromBase64Url(r.attestationObject),
        getTransports: () => transports.slice(),
        getAuthenticatorData: () => authenticatorData.slice(0),
        getPublicKey: () => (publicKey === null ? null : publicKey.slice(0)),
        getPublicKeyAlgorithm: () => r.publicKeyAlgorithm,
      });
      responseJSON = () => ({
        clientDataJSON: r.clientDataJSON,
        attestationObject: r.attestationObject,
        authenticatorData: r.authenticatorData,
        publicKey: r.publicKey,
        publicKeyAlgorithm: r.publicKeyAlgorithm,
        transports: transports.slice(),
      });
    } else {
      response = shaped(AssertionResponse, {
        clientDataJSON: fromBase64Url(r.clientDataJSON),
        authenticatorData: fromBase64Url(r.authenticatorData),
        signature: fromBase64Url(r.signature),
        userHandle: userHandle === null ? null : fromBase64Url(userHandle),
      });
      responseJSON = () => ({
        clientDataJSON: r.clientDataJSON,
        authenticatorData: r.authenticatorData,
        signature: r.signature,
        userHandle,
      });
    }
    const id = String(reply.id);
    const extensionResults = () => ({ ...reply.clientExtensionResults });
    return shaped(PublicKeyCredential, {
      id,
      rawId: fromBase64Url(id),
      type: 'public-key',
      authenticatorAttachment: 'platform',
      response,
      getClientExtensionResults: extensionResults,
      toJSON: () => ({
        id,
        rawId: id,
        type: 'public-key',
        authenticatorAttachment: 'platform',
        clientExtensionResults: extensionResults(),
        response: responseJSON(),
      }),
    });
  };

  // --- ceremonies --------------------------------------------------------------------------

  const abortReason = (signal) => (signal.reason !== undefined
    ? signal.reason : new DOMExceptionClass('The operation was aborted.', 'AbortError'));

  const timeoutOf = (timeout) => (typeof timeout === 'number' && timeout > 0
    ? Math.min(MAX_TIMEOUT, Math.max(MIN_TIMEOUT, timeout)) : DEFAULT_TIMEOUT);

  const ceremony = (signal, timeout, build) => new Promise((resolve, reject) => {
    if (signal && signal.aborted) {
      reject(abortReason(signal));
      return;
    }
    const request = build();
    const id = ++nextId;
    request.id = id;

    let done = false;
    let timer;
    const onAbort = () => stop(abortReason(signal));
    const onHide = () => stop(notAllowed());
    const disarm = () => {
      done = true;
      if (signal) signal.removeEventListener('abort', onAbort);
      window.removeEventListener('pagehide', onHide);
      clearTimer(timer);
    };
    // Tells the native side, so that its prompt closes and the next request
    // is not refused as busy.
    const stop = (error) => {
      if (done) return;
      disarm();
      const send = transport();
      if (send) {
        try {
          Promise.resolve(send({ kind: 'cancel', id })).catch(() => {});
        } catch (_) {
          // The ceremony ends on the page either way.
        }
      }
      reject(error);
    };

    if (signal) signal.addEventListener('abort', onAbort);
    window.addEventListener('pagehide', onHide);
    timer = setTimer(() => stop(notAllowed()), timeoutOf(timeout));

    call(request).then((reply) => {
      if (done) return;
      disarm();
      resolve(credentialFrom(reply));
    }, (error) => {
      if (done) return;
      disarm();
      reject(error);
    });
  });

  // Whatever throws in here rejects: a page's promise chain never sees a throw.
  const guarded = (run) => {
    try {
      return Promise.resolve(run());
    } catch (error) {
      return Promise.reject(error);
    }
  };

  const replacements = {
    create(options) {
      return guarded(() => {
        if (!options || !options.publicKey) return Reflect.apply(engineCreate, this, arguments);
        if (options.mediation === 'conditional') throw notAllowed();
        const { publicKey } = options;
        return ceremony(options.signal, publicKey.timeout, () => createRequest(publicKey));
      });
    },
    get(options) {
      return guarded(() => {
        if (!options || !options.publicKey) return Reflect.apply(engineGet, this, arguments);
        const { publicKey, signal } = options;
        if (options.mediation === 'conditional') {
          // No autofill UI: it waits, and only an abort ends it.
          return new Promise((_, reject) => {
            if (!signal) return;
            if (signal.aborted) reject(abortReason(signal));
            else signal.addEventListener('abort', () => reject(abortReason(signal)), { once: true });
          });
        }
        return ceremony(signal, publicKey.timeout, () => getRequest(publicKey));
      });
    },
  };

  // --- options from JSON, for engines without them ------------------------------------------

  const encodingError = (member) => new DOMExceptionClass(`'${member}' contains invalid base64url data`, 'EncodingError');
  const member = (dict, object, name) => {
    const value = object[name];
    if (value === undefined) {
      throw new TypeError(`Failed to read the '${name}' property from '${dict}': Required member is undefined.`);
    }
    return value;
  };
  const decodeMember = (dict, object, name, path = name) => {
    const text = String(member(dict, object, name));
    if (!/^[A-Za-z0-9_-]*={0,2}$/.test(text) || text.replace(/=+$/, '').length % 4 === 1) throw encodingError(path);
    try {
      return fromBase64Url(text.replace(/=+$/, ''));
    } catch (_) {
      throw encodingError(path);
    }
  };
  const dictionary = (dict, value) => {
    if (value === null || typeof value !== 'object') {
      throw new TypeError(`The provided value is not of type '${dict}'.`);
    }
    return value;
  };
  const descriptorsFromJSON = (list, name) => listOf(list, (item) => {
    const d = dictionary('PublicKeyCredentialDescriptorJSON', item);
    const out = { ...d, type: String(member('PublicKeyCredentialDescriptorJSON', d, 'type')) };
    out.id = decodeMember('PublicKeyCredentialDescriptorJSON', d, 'id', `${name}[].id`);
    return out;
  });

  const parseCreationOptionsFromJSON = function parseCreationOptionsFromJSON(json) {
    const dict = 'PublicKeyCredentialCreationOptionsJSON';
    const options = { ...dictionary(dict, json) };
    const rp = dictionary('PublicKeyCredentialRpEntity', member(dict, options, 'rp'));
    member('PublicKeyCredentialRpEntity', rp, 'name');
    const user = { ...dictionary('PublicKeyCredentialUserEntityJSON', member(dict, options, 'user')) };
    for (const name of ['name', 'displayName']) user[name] = String(member('PublicKeyCredentialUserEntityJSON', user, name));
    options.challenge = decodeMember(dict, options, 'challenge');
    user.id = decodeMember('PublicKeyCredentialUserEntityJSON', user, 'id', 'user.id');
    options.rp = { ...rp };
    options.user = user;
    options.pubKeyCredParams = listOf(member(dict, options, 'pubKeyCredParams'), (item) => {
      const p = dictionary('PublicKeyCredentialParameters', item);
      member('PublicKeyCredentialParameters', p, 'type');
      member('PublicKeyCredentialParameters', p, 'alg');
      return { ...p };
    });
    options.excludeCredentials = descriptorsFromJSON(options.excludeCredentials ?? [], 'excludeCredentials');
    return options;
  };

  const parseRequestOptionsFromJSON = function parseRequestOptionsFromJSON(json) {
    const dict = 'PublicKeyCredentialRequestOptionsJSON';
    const options = { ...dictionary(dict, json) };
    options.challenge = decodeMember(dict, options, 'challenge');
    options.allowCredentials = descriptorsFromJSON(options.allowCredentials ?? [], 'allowCredentials');
    return options;
  };

  // --- installing ----------------------------------------------------------------------------

  // Where the page froze the API, the engine's method stays.
  const replace = (target, name, value) => {
    try {
      defineProperty(target, name, { value, writable: true, configurable: true });
    } catch (_) {
      // Kept as the engine made it.
    }
  };

  replace(CredentialsContainer.prototype, 'create', replacements.create);
  replace(CredentialsContainer.prototype, 'get', replacements.get);
  // The program's authenticator asks for the user's presence; it does not
  // verify who the user is, so it never says it does.
  const VERIFIES_USER = false;
  const statics = {
    isUserVerifyingPlatformAuthenticatorAvailable() { return isAvailable().then((on) => on && VERIFIES_USER); },
    isConditionalMediationAvailable() { return Promise.resolve(false); },
    getClientCapabilities() {
      return isAvailable().then((on) => ({
        conditionalCreate: false,
        conditionalGet: false,
        hybridTransport: false,
        passkeyPlatformAuthenticator: on,
        relatedOrigins: false,
        signalAllAcceptedCredentials: false,
        signalCurrentUserDetails: false,
        signalUnknownCredential: false,
        userVerifyingPlatformAuthenticator: on && VERIFIES_USER,
        'extension:credProps': true,
      }));
    },
  };
  replace(PublicKeyCredential, 'isUserVerifyingPlatformAuthenticatorAvailable',
    statics.isUserVerifyingPlatformAuthenticatorAvailable);
  replace(PublicKeyCredential, 'isConditionalMediationAvailable', statics.isConditionalMediationAvailable);
  if (!engineHadCredentials || typeof PublicKeyCredential.getClientCapabilities === 'function') {
    replace(PublicKeyCredential, 'getClientCapabilities', statics.getClientCapabilities);
  }
  if (typeof PublicKeyCredential.parseCreationOptionsFromJSON !== 'function') {
    replace(PublicKeyCredential, 'parseCreationOptionsFromJSON', parseCreationOptionsFromJSON);
  }
  if (typeof PublicKeyCredential.parseRequestOptionsFromJSON !== 'function') {
    replace(PublicKeyCredential, 'parseRequestOptionsFromJSON', parseRequestOptionsFromJSON);
  }
})();
