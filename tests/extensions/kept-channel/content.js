// In the top frame: keeps the child frame's channel to the program, sends the
// child to its next page, and tries the kept channel there.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const ask = (post) => new Promise((resolve) => {
  post(JSON.stringify({api: 'tabs.query', args: {}}),
       (reply, error) => resolve({answered: typeof reply === 'string', error: String(error || '')}));
});
if (window === top) (async () => {
  const child = frames[0];
  // Past the frame's first blank document, whose realm its first page takes on.
  while (child.location.pathname !== '/first' || child.document.readyState !== 'complete' ||
         typeof child.__vyreExtensionPost !== 'function') await pause(20);
  const kept = child.__vyreExtensionPost;
  const first = child.document;
  const before = await ask(kept);
  child.location = '/second';
  while (child.document === first || child.document.readyState !== 'complete' ||
         typeof child.__vyreExtensionPost !== 'function') await pause(20);
  report('kept-channel', {before, after: await ask(kept), fresh: await ask(child.__vyreExtensionPost)});
})();
