// Asks the background to work on the cookies, then lets the server see
// them, and reports what the background found.
chrome.runtime.sendMessage({cookies: 'ready'}, (answer) => {
  fetch('/check-' + chrome.runtime.id)
    .then(() => fetch('/report?name=crumbs-' + chrome.runtime.id,
                      {method: 'POST', body: JSON.stringify({answer, page: document.cookie.split('; ').sort()})}));
});
