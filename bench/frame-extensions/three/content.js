document.documentElement.dataset.framesthree = chrome.runtime.id;
