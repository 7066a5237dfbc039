// The shell's internal IPC object, in the page's own world. The web process
// hands it the window's label (null while the window is not named yet).
((label) => {
  if (window.__VYRE_IPC__) return;
  const pending = new Map();
  let next = 1;
  window.addEventListener('vyre-ipc-reply', (event) => {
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
    let message;
    try {
      // The id and the command travel ahead of the arguments, so that the
      // caller is checked before the arguments are read.
      message = JSON.stringify([id, cmd]) + '\n' + (JSON.stringify(args) ?? 'null');
    } catch (error) {
      reject(String(error));
      return;
    }
    pending.set(id, {resolve, reject});
    // It bubbles from the document to the relay's listener on the window.
    document.dispatchEvent(new CustomEvent('vyre-ipc-request', {detail: message, bubbles: true}));
  });
  const metadata = Object.freeze({currentWindow: Object.freeze({label})});
  Object.defineProperty(window, '__VYRE_IPC__', {value: Object.freeze({invoke, metadata})});
})
