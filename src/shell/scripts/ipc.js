// The shell's internal IPC object of the page world, made at its first read
// from the frame's channel to native code, which takes a command with an id
// and its answer callback ("invoke"), a text for one of the window's named
// handlers ("message"), and answers with the window's label, null while it is
// not named yet ("label"). It goes through no DOM, so a page that rewrites its
// document keeps it.
((channel) => {
  let next = 1;
  // The channel takes its texts as C strings of UTF-8: a NUL would cut the
  // text there and a lone surrogate would not arrive as it was, so a name
  // could reach native code as another one. Indexing and comparing only:
  // the page may have replaced any method by now.
  const survives = (text) => {
    for (let i = 0; i < text.length; i++) {
      const c = text[i];
      if (c === '\0') return false;
      if (c >= '\uD800' && c <= '\uDBFF') {
        const low = text[i + 1];
        if (!(low >= '\uDC00' && low <= '\uDFFF')) return false;
        i++;
      } else if (c >= '\uDC00' && c <= '\uDFFF') {
        return false;
      }
    }
    return true;
  };
  // The text once, as the channel would read it; a template rather than
  // the page's `String`.
  const textOf = (value) => `${value}`;
  const invoke = (cmd, args = {}) => new Promise((resolve, reject) => {
    const id = next++;
    let name;
    try {
      name = textOf(cmd);
    } catch (error) {
      reject(String(error));
      return;
    }
    // Refused as the dispatcher refuses a command it does not know.
    if (!survives(name)) {
      reject(`Command ${name} not allowed`);
      return;
    }
    let text;
    try {
      text = JSON.stringify(args) ?? 'null';
    } catch (error) {
      reject(String(error));
      return;
    }
    channel('invoke', id, name, text, (reply, error) => {
      let answer = null;
      try { answer = typeof reply === 'string' ? JSON.parse(reply) : null; } catch (_) {}
      if (!answer || answer.id !== id) reject(String(error || '[Vyre] no answer'));
      else if (answer.ok) resolve(answer.value);
      else reject(answer.error);
    });
  });
  // A text to the handler `name`; the promise holds its reply text.
  // A name that would not arrive whole is no handler's; a body that would
  // not is refused rather than cut.
  const postMessage = (name, text) => new Promise((resolve, reject) => {
    let handler, body;
    try {
      handler = textOf(name);
      body = textOf(text);
    } catch (error) {
      reject(error);
      return;
    }
    if (!survives(handler)) {
      reject(new Error('[Vyre] no answer'));
      return;
    }
    if (!survives(body)) {
      reject(new Error('[Vyre] the message holds a NUL or a lone surrogate'));
      return;
    }
    channel('message', 0, handler, body, (reply, error) => {
      if (typeof reply === 'string') resolve(reply);
      else reject(new Error(String(error || '[Vyre] no answer')));
    });
  });
  const label = () => channel('label', 0, '', '', null);
  const metadata = Object.freeze({currentWindow: Object.freeze({get label() { return label(); }})});
  return Object.freeze({invoke, postMessage, metadata});
})
