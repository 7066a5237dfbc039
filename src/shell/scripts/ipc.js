// The shell's internal IPC object of the page world, made at its first read
// from the frame's channel to native code, which takes a command with an id
// and its answer callback ("invoke"), a text for one of the window's named
// handlers ("message"), and answers with the window's label, null while it is
// not named yet ("label"). It goes through no DOM, so a page that rewrites its
// document keeps it.
((channel) => {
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
    channel('invoke', id, String(cmd), text, (reply, error) => {
      let answer = null;
      try { answer = typeof reply === 'string' ? JSON.parse(reply) : null; } catch (_) {}
      if (!answer || answer.id !== id) reject(String(error || '[Vyre] no answer'));
      else if (answer.ok) resolve(answer.value);
      else reject(answer.error);
    });
  });
  // A text to the handler `name`; the promise holds its reply text.
  const postMessage = (name, text) => new Promise((resolve, reject) => {
    channel('message', 0, String(name), String(text), (reply, error) => {
      if (typeof reply === 'string') resolve(reply);
      else reject(new Error(String(error || '[Vyre] no answer')));
    });
  });
  const label = () => channel('label', 0, '', '', null);
  const metadata = Object.freeze({currentWindow: Object.freeze({get label() { return label(); }})});
  return Object.freeze({invoke, postMessage, metadata});
})
