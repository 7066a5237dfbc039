document.documentElement.dataset.framestwo = chrome.runtime.id;
