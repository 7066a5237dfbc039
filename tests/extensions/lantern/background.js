// A page action: hidden until shown in a tab, then a click.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});

chrome.runtime.onMessage.addListener((message, sender) => {
  if (!message.show) return;
  browser.pageAction.show(sender.tab.id).then(async () => {
    report('shown', {tabId: sender.tab.id, shown: await browser.pageAction.isShown({tabId: sender.tab.id})});
  });
});
chrome.pageAction.onClicked.addListener((tab) => report('clicked', {tabId: tab.id}));
(async () => {
  const [tab] = await browser.tabs.query({active: true});
  report('ready', {tabId: tab.id, shown: await browser.pageAction.isShown({tabId: tab.id}),
                   browserAction: typeof chrome.browserAction});
})();
