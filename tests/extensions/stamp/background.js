// executeScript and insertCSS on the active tab, with what the manifest grants
// (the test installs it again with other permissions), reported by its id.

(async () => {
  const tab = await siteTab();
  report(browser.runtime.id, {
    script: await outcome(browser.tabs.executeScript({code: 'location.pathname'})),
    style: await outcome(browser.tabs.insertCSS(tab.id, {code: 'p { margin: 0 }'})),
  });
})();
