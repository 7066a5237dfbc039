// Reads a page of the site, which gives no cross-origin consent, and says
// what it got.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
fetch('http://127.0.0.1:47801/plain.txt').then((r) => r.text()).then(
  (text) => report(chrome.runtime.id, {text}), (error) => report(chrome.runtime.id, {error: String(error)}));
