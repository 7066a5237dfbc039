document.documentElement.dataset.framesfour = chrome.runtime.id;
