// The page world's objects from native code: the page configuration
// `vyreConfig` and the shell's internal IPC object. The web process hands it
// its frame's channel to native code, which takes a command with an id and
// its answer callback ("invoke"), a text for one of the window's named
// handlers ("message"), and answers with the window's label, null while it is
// not named yet ("label"), or its configuration as JSON ("config"); and
// whether the window has a configuration. Neither goes through the DOM, so a
// page that rewrites its document keeps them. Each is made at its first use,
// and is then a plain property: most frames of a page never touch them.
((channel, configured) => {
  const lazy = (name, make, data) => Object.defineProperty(window, name, {
    get() {
      const value = make();
      Object.defineProperty(window, name, {value, ...data});
      return value;
    },
    set: data.writable ? (value) => Object.defineProperty(window, name, {value, ...data}) : undefined,
    enumerable: data.enumerable === true,
    configurable: true,
  });

  // As an assignment would have made it. A new document of the same window
  // gets the configuration its window has now.
  if (configured) {
    try {
      const parse = () => {
        try {
          return JSON.parse(channel('config', 0, '', '', null));
        } catch (_) {
          return undefined;
        }
      };
      lazy('vyreConfig', parse, {writable: true, enumerable: true, configurable: true});
    } catch (_) {
      // The page locked the name.
    }
  }

  if ('__VYRE_IPC__' in window) return;
  const make = () => {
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
  };
  // Not locked: a page may wrap it like any other of its globals.
  lazy('__VYRE_IPC__', make, {configurable: true});
})
