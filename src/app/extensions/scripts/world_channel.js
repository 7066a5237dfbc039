// An extension world's channel to native code, `__vyreExtensionPost(text,
// callback)`, made by the first of the extension's content scripts in a
// document. It speaks through the message handler of the world's own name,
// which the engine gives this world alone, so which extension speaks is the
// engine's record. The web process makes the world no global of its own
// (the engine would then build one in every frame): a frame pays for the
// world only where a content script of it runs.
((name) => {
  'use strict';
  const handlers = globalThis.webkit && globalThis.webkit.messageHandlers;
  const handler = handlers ? handlers[name] : undefined;
  if (!handler || typeof handler.postMessage !== 'function') return;
  // The document's realm, which a later document of the frame never has
  // (and which a popup's first blank document hands on to its first page):
  // the window's prototype, which no script can replace.
  const realm = () => {
    try {
      return Object.getPrototypeOf(globalThis);
    } catch (_) {
      return null;
    }
  };
  const own = realm();
  if (Object.getOwnPropertyDescriptor(globalThis, '__vyreExtensionPost')) return;

  const reason = (error) => {
    const text = error !== null && typeof error === 'object' && 'message' in error ? error.message : error;
    return '[Vyre] ' + String(text || 'no answer');
  };
  const post = (text, callback) => {
    if (typeof callback !== 'function') return;
    // A function kept from this document never speaks for the frame's next one.
    if (realm() !== own) {
      callback(null, '[Vyre] the message is not allowed');
      return;
    }
    let sent;
    try {
      sent = handler.postMessage({ body: String(text), origin: String(globalThis.origin),
                                   main: globalThis.top === globalThis.self });
    } catch (error) {
      callback(null, reason(error));
      return;
    }
    Promise.resolve(sent).then(
      (reply) => (typeof reply === 'string' ? callback(reply, '') : callback(null, reason(null))),
      (error) => callback(null, reason(error)));
  };
  Object.defineProperty(globalThis, '__vyreExtensionPost', { value: post, configurable: true });
})
