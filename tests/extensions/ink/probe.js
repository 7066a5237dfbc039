// Run by the background page in the tab: it reads the page, answers the
// background's messages from here on, and is the value it leaves.
browser.runtime.onMessage.addListener((message) => Promise.resolve({echo: message.ask, title: document.title}));
({word: document.getElementById('word').textContent, id: browser.runtime.id});
