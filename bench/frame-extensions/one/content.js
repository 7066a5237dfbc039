document.documentElement.dataset.framesone = chrome.runtime.id;
