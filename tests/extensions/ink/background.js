// tabs.executeScript/insertCSS/removeCSS on the site's tab, each step reported.
const color = (tabId) => browser.tabs.executeScript(tabId, {code: "getComputedStyle(document.getElementById('word')).color"});

(async () => {
  const tab = await siteTab();
  const out = {};
  out.code = await outcome(browser.tabs.executeScript(tab.id, {code: "document.getElementById('word').textContent"}));
  out.file = await outcome(browser.tabs.executeScript({file: '/probe.js'}));
  out.message = await outcome(browser.tabs.sendMessage(tab.id, {ask: 'ping'}));
  out.callback = await new Promise((resolve) => chrome.tabs.executeScript(tab.id, {code: '6 * 7'}, (results) =>
    resolve(chrome.runtime.lastError ? {error: chrome.runtime.lastError.message} : {value: results})));
  out.promise = await outcome(browser.tabs.executeScript(tab.id, {code: 'Promise.resolve(document.title)'}));
  out.thrown = await outcome(browser.tabs.executeScript(tab.id, {code: "throw new Error('ink spilled')"}));
  out.noTab = await outcome(browser.tabs.executeScript(9999, {code: '1'}));
  out.outside = await outcome(browser.tabs.executeScript(tab.id, {file: '../ink-outside.js'}));
  out.before = await outcome(color(tab.id));
  out.insert = await outcome(browser.tabs.insertCSS(tab.id, {file: 'ink.css'}));
  out.inserted = await outcome(color(tab.id));
  out.remove = await outcome(browser.tabs.removeCSS(tab.id, {file: 'ink.css'}));
  out.removed = await outcome(color(tab.id));
  // A sheet belongs to its document: the tab's next page is without it.
  await browser.tabs.insertCSS(tab.id, {file: 'ink.css'});
  await browser.tabs.executeScript(tab.id, {code: "location.assign('/next')"});
  while (!(await browser.tabs.query({status: 'complete'})).some((t) => t.url.endsWith('/next')))
    await new Promise((resolve) => setTimeout(resolve, 50));
  out.next = await outcome(color(tab.id));
  report('ink', out);
})();
