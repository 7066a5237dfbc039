// Runs in the bridge's own script world: its `location` and `window.top`
// are this frame's, whatever the page has done to its own globals.
(() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const bridge = handlers && handlers.vyreBridge;
  if (!bridge) return;
  const answer = (text) => document.dispatchEvent(new CustomEvent('vyre-ipc-reply', {detail: text}));
  document.addEventListener('vyre-ipc-request', (event) => {
    const payload = event.detail;
    if (typeof payload !== 'string') return;
    bridge.postMessage({payload, origin: location.origin, main: window.top === window}).then(answer, (error) => {
      let id = null;
      try { id = JSON.parse(payload).id; } catch (_) {}
      answer(JSON.stringify({id, ok: false, error: '[Vyre] ' + String((error && error.message) || error)}));
    });
  });
})();
