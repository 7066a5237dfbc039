// The shell's internal IPC object, in the page's own world; the native side
// puts the window's label in as a JSON literal.
(() => {
  if (window.__VYRE_IPC__) return;
  const pending = new Map();
  let next = 1;
  document.addEventListener('vyre-ipc-reply', (event) => {
    if (typeof event.detail !== 'string') return;
    let answer;
    try { answer = JSON.parse(event.detail); } catch (_) { return; }
    const call = answer && pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (answer.ok) call.resolve(answer.value); else call.reject(answer.error);
  });
  const invoke = (cmd, args = {}, options = undefined) => new Promise((resolve, reject) => {
    const id = next++;
    let payload;
    try {
      payload = JSON.stringify({id, cmd, args, options});
    } catch (error) {
      reject(String(error));
      return;
    }
    pending.set(id, {resolve, reject});
    document.dispatchEvent(new CustomEvent('vyre-ipc-request', {detail: payload}));
  });
  const metadata = Object.freeze({currentWindow: Object.freeze({label: __LABEL__})});
  Object.defineProperty(window, '__VYRE_IPC__', {value: Object.freeze({invoke, metadata})});
})();
