// Runs in the bridge's own script world, whose globals page code cannot
// reach. It hands each request to the web process, which adds the frame's
// own origin and place; `post` and `limit` come from there.
((post, limit) => {
  // The document of the moment: this window's first one may not be in place yet.
  const answer = (text) => document.dispatchEvent(new CustomEvent('vyre-ipc-reply', {detail: text, bubbles: true}));
  const refuse = (id, error) => answer(JSON.stringify({id, ok: false, error}));
  window.addEventListener('vyre-ipc-request', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const cut = text.indexOf('\n');
    let head = null;
    try {
      if (cut > 0 && cut <= 4096) head = JSON.parse(text.slice(0, cut));
    } catch (_) {}
    // Without an id there is nobody to answer.
    if (!Array.isArray(head) || !Number.isSafeInteger(head[0])) return;
    const [id, command] = head;
    if (typeof command !== 'string') return refuse(id, 'malformed command');
    if (text.length - cut - 1 > limit) return refuse(id, 'the arguments of ' + command + ' are too large');
    post(id, command, text.slice(cut + 1), (reply, error) => {
      if (typeof reply === 'string') answer(reply); else refuse(id, '[Vyre] ' + String(error));
    });
  });
})
