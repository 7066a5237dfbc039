// Asks the background page, answers it back, and leaves both on the page.
browser.runtime.onMessage.addListener((message, sender, sendResponse) => {
  sendResponse({echo: message.hello, fromExtension: sender.id});
});
browser.runtime.sendMessage({ping: location.pathname}).then(
  (reply) => document.documentElement.setAttribute('data-reply', JSON.stringify(reply)),
  (error) => document.documentElement.setAttribute('data-reply', 'error ' + error));
