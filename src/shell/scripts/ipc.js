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
  // The engine runs no promise reactions of a document that its frame has
  // left, so the channel refuses a call from one synchronously, and the
  // refusal is thrown: a promise of that document would never settle.
  const send = (kind, id, name, text, answered) => {
    const refused = channel(kind, id, name, text, answered);
    if (typeof refused === 'string') throw kind === 'invoke' ? refused : new Error(refused);
  };
  const pending = () => {
    let resolve, reject;
    const promise = new Promise((yes, no) => { resolve = yes; reject = no; });
    return {promise, resolve, reject};
  };
  const invoke = (cmd, args = {}) => {
    const {promise, resolve, reject} = pending();
    const id = next++;
    let name;
    try {
      name = textOf(cmd);
    } catch (error) {
      reject(String(error));
      return promise;
    }
    // Refused as the dispatcher refuses a command it does not know.
    if (!survives(name)) {
      reject(`Command ${name} not allowed`);
      return promise;
    }
    let text;
    try {
      text = JSON.stringify(args) ?? 'null';
    } catch (error) {
      reject(String(error));
      return promise;
    }
    send('invoke', id, name, text, (reply, error) => {
      let answer = null;
      try { answer = typeof reply === 'string' ? JSON.parse(reply) : null; } catch (_) {}
      if (!answer || answer.id !== id) reject(String(error || '[Vyre] no answer'));
      else if (answer.ok) resolve(answer.value);
      else reject(answer.error);
    });
    return promise;
  };
  // A text to the handler `name`; the promise holds its reply text.
  // A name that would not arrive whole is no handler's; a body that would
  // not is refused rather than cut.
  const postMessage = (name, text) => {
    const {promise, resolve, reject} = pending();
    let handler, body;
    try {
      handler = textOf(name);
      body = textOf(text);
    } catch (error) {
      reject(error);
      return promise;
    }
    if (!survives(handler)) {
      reject(new Error('[Vyre] no answer'));
      return promise;
    }
    if (!survives(body)) {
      reject(new Error('[Vyre] the message holds a NUL or a lone surrogate'));
      return promise;
    }
    send('message', 0, handler, body, (reply, error) => {
      if (typeof reply === 'string') resolve(reply);
      else reject(new Error(String(error || '[Vyre] no answer')));
    });
    return promise;
  };
  const label = () => channel('label', 0, '', '', null);
  const metadata = Object.freeze({currentWindow: Object.freeze({get label() { return label(); }})});
  return Object.freeze({invoke, postMessage, metadata});
})
