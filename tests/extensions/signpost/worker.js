// No options page to open: both forms say so.
(async () => {
  const promise = await browser.runtime.openOptionsPage().then(() => 'opened', (e) => e.message);
  const callback = await new Promise((resolve) => chrome.runtime.openOptionsPage(() => resolve(chrome.runtime.lastError?.message)));
  fetch('http://127.0.0.1:47801/report?name=signpost', {method: 'POST', mode: 'no-cors', body: JSON.stringify({promise, callback})});
})();
