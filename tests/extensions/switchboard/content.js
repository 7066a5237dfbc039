// The same missing name as the background's, and the engine's missing idle
// callbacks in this world.
const lacks = typeof chrome.webRequest;
console.log('switchboard content script');  // the site's console, not the log
requestIdleCallback(async (deadline) => {
  // Answered after the report of the name above was handled.
  await browser.storage.local.get(null);
  document.documentElement.setAttribute('data-idle', JSON.stringify({lacks, didTimeout: deadline.didTimeout}));
});
