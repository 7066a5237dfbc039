// Listens to messages, never to ports.
chrome.runtime.onMessage.addListener(() => {});
