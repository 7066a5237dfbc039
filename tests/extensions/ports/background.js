// Takes the ports of the content script and the popup: echoes what each
// sends, tells when one disconnects, and opens one to the tab itself.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});

const toTab = (tabId) => {
  const port = chrome.tabs.connect(tabId, {name: 'from-background'});
  port.onMessage.addListener((message) => {
    report('tab-answered', message);
    port.disconnect();
  });
  port.postMessage({question: 'who are you'});
};

chrome.runtime.onConnect.addListener((port) => {
  const sender = port.sender || {};
  if (port.name === 'numbers') {
    report('numbers-sender', {id: sender.id, tab: typeof sender.tab?.id, frameId: sender.frameId, url: sender.url});
    port.onMessage.addListener((message) => {
      port.postMessage({echo: message.n});
      if (message.n === 3) toTab(sender.tab.id);
    });
    return;
  }
  port.onMessage.addListener((message) => port.postMessage({echo: message}));
  port.onDisconnect.addListener(() =>
    report(port.name + '-gone', {lastError: chrome.runtime.lastError?.message ?? null, error: port.error?.message ?? null}));
});
