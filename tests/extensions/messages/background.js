// Answers a content script with a promise, then sends its tab a message.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
chrome.runtime.onMessage.addListener((message, sender, sendResponse) => {
  setTimeout(async () => {
    sendResponse({pong: message.ping, tab: typeof sender.tab?.id, senderId: sender.id});
    const answer = await browser.tabs.sendMessage(sender.tab.id, {hello: 'from the background'});
    report('tab-answer', answer);
  }, 10);
  return true;
});
