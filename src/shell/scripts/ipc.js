// The shell's internal IPC object, in the page's own world. The web process
// hands it `post`, its frame's channel to native code, a function that tells
// the window's label (null while the window is not named yet), and
// `postText`, the channel to the window's named handlers. None goes through
// the DOM, so a page that rewrites its document keeps them.
((post, currentLabel, postText) => {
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
  // A text to the handler `name`; the promise holds its reply text.
  const postMessage = (name, text) => new Promise((resolve, reject) => {
    postText(String(name), String(text), (reply, error) => {
      if (typeof reply === 'string') resolve(reply);
      else reject(new Error(String(error || '[Vyre] no answer')));
    });
  });
  const metadata = Object.freeze({currentWindow: Object.freeze({get label() { return currentLabel(); }})});
  // Not locked: a page may wrap it like any other of its globals.
  Object.defineProperty(window, '__VYRE_IPC__', {value: Object.freeze({invoke, postMessage, metadata}), configurable: true});
})
