// The shell's internal IPC object, in the page's own world. The web process
// hands it `post`, its frame's channel to native code, and a function that
// tells the window's label (null while the window is not named yet). Neither
// goes through the DOM, so a page that rewrites its document keeps them.
((post, currentLabel) => {
  if (window.__VYRE_IPC__) return;
  let next = 1;
  const invoke = (cmd, args = {}) => new Promise((resolve, reject) => {
    const id = next++;
    let text;
    try {
      text = JSON.stringify(args) ?? 'null';
    } catch (error) {
      reject(String(error));
      return;
    }
    post(id, String(cmd), text, (reply, error) => {
      let answer = null;
      try { answer = typeof reply === 'string' ? JSON.parse(reply) : null; } catch (_) {}
      if (!answer || answer.id !== id) reject(String(error || '[Vyre] no answer'));
      else if (answer.ok) resolve(answer.value);
      else reject(answer.error);
    });
  });
  const metadata = Object.freeze({currentWindow: Object.freeze({get label() { return currentLabel(); }})});
  // Not locked: a page may wrap it like any other of its globals.
  Object.defineProperty(window, '__VYRE_IPC__', {value: Object.freeze({invoke, metadata}), configurable: true});
})
