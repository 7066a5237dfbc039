// Asks its own scheme for files inside and outside the extension.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
(async () => {
  const out = {origin: location.origin};
  for (const path of ['hello.txt', 'page.html', '..%2fsecret.txt', '%2e%2e%2fsecret.txt', '%2e%2e/secret.txt',
                      '%252e%252e%252fsecret.txt', 'link.txt', 'missing.txt']) {
    try {
      const r = await fetch(chrome.runtime.getURL(path));
      out[path] = {status: r.status, type: r.headers.get('content-type'), body: await r.text()};
    } catch (error) {
      out[path] = {error: String(error)};
    }
  }
  report('files', out);
})();
