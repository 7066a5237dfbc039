// Counts its starts in storage.local, and says what it saw.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
chrome.storage.local.get({count: 0}, async (items) => {
  const changed = new Promise((resolve) => chrome.storage.onChanged.addListener((changes, area) => resolve({changes, area})));
  await browser.storage.local.set({count: items.count + 1});
  report('count', {count: items.count + 1, change: await changed});
});
chrome.runtime.onInstalled.addListener((details) => report('installed', details));
