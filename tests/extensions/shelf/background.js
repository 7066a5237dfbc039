// The extension's own page reads a file that no web page may.
fetch(chrome.runtime.getURL('private.txt'))
  .then(async r => ({status: r.status, body: await r.text()}), e => ({error: String(e)}))
  .then(got => fetch('http://127.0.0.1:47801/report?name=shelf-background',
                     {method: 'POST', mode: 'no-cors', body: JSON.stringify(got)}));
