chrome.storage.local.get(null).then(() => {});
