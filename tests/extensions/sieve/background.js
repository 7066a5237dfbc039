// Adds a rule when the site's page asks, and answers once it holds.
chrome.runtime.onMessage.addListener((message, sender, sendResponse) => {
  const rule = {id: 7, action: {type: 'block'},
                condition: {urlFilter: '|http://127.0.0.1:47801/later/', resourceTypes: ['xmlhttprequest']}};
  (async () => {
    const before = await browser.declarativeNetRequest.getDynamicRules();
    await browser.declarativeNetRequest.updateDynamicRules({addRules: before.length ? [] : [rule]});
    const twice = await browser.declarativeNetRequest.updateDynamicRules({addRules: [rule]})
      .then(() => 'taken', (error) => error.message);
    sendResponse({before: before.map((r) => r.id), rules: (await browser.declarativeNetRequest.getDynamicRules()).map((r) => r.id),
                  twice, enabled: await browser.declarativeNetRequest.getEnabledRulesets()});
  })();
  return true;
});
