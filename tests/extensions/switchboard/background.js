// The runtime as extensions test and call it; the console and the names
// the program lacks go to its log.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
console.log('switchboard background', 'up', {n: 1});

// Feature tests as extensions write them: none may throw.
const probes = {
  webRequest: typeof chrome.webRequest,
  browserWebRequest: typeof browser.webRequest,
  captureVisibleTab: typeof chrome.tabs.captureVisibleTab,
  proxy: 'proxy' in chrome,
};
if (chrome.webRequest) chrome.webRequest.onBeforeRequest.addListener(() => {});

const nobody = (read) => new Promise((resolve) => chrome.runtime.sendMessage({to: 'nobody'}, (reply) => {
  resolve(read ? {reply: reply === undefined ? 'undefined' : reply, error: chrome.runtime.lastError?.message} : null);
}));

(async () => {
  const r = {probes};
  r.platform = await browser.runtime.getPlatformInfo();
  r.platformByCallback = await new Promise((resolve) => chrome.runtime.getPlatformInfo(resolve));
  r.promise = await browser.runtime.sendMessage({to: 'nobody'}).then(() => 'resolved', (e) => e.message);
  r.callback = await nobody(true);
  r.clearedAfter = chrome.runtime.lastError === undefined;
  await nobody(false);  // unread: the console says so
  r.idle = await new Promise((resolve) => requestIdleCallback((d) => resolve({didTimeout: d.didTimeout, left: d.timeRemaining() > 0})));
  await report('runtime', r);
  setTimeout(() => { throw new Error('switchboard stumbles'); }, 0);
})();
