document.documentElement.dataset.bench = chrome.runtime.id;
