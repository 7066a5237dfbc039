// The rules every frame's page script builds at its first use of them: the
// link rules, the sign-in rules and the subframe link bridge. The web process
// evaluates this text in a frame only then, so that a page of many frames
// does not compile it in every one. Its value is the builders.
'use strict';
(() => {
  // Addresses come from pages: strings and URL objects count, nothing else
  // (and nothing whose conversion could run page code).
  const addressText = (value) => {
    if (typeof value === 'string') return value;
    try {
      if (value !== null && typeof value === 'object' && typeof value.href === 'string') return value.href;
    } catch (_) {
      // A getter that throws makes no address.
    }
    return null;
  };

  // No base (undefined or null) takes an absolute address only.
  const parseUrl = (value, base) => {
    const text = addressText(value);
    if (text === null) return null;
    try {
      return base === undefined || base === null ? new URL(text) : new URL(text, base);
    } catch (_) {
      return null;
    }
  };

  return {
