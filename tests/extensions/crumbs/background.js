// Reads the site's cookies, adds one and takes one away, when the site's
// page says it has set its own.
const url = 'http://127.0.0.1:47801/';
const names = (cookies) => cookies.map((c) => c.name + '=' + c.value).sort();
const outcome = (promise) => promise.then((value) => value, (error) => 'error: ' + error.message);

chrome.runtime.onMessage.addListener((message, sender, sendResponse) => {
  (async () => {
    const out = {};
    out.seen = names(await browser.cookies.getAll({url}));
    out.everywhere = names(await browser.cookies.getAll({firstPartyDomain: null}));
    out.site = await browser.cookies.get({url, name: 'site'});
    const made = await outcome(browser.cookies.set({url, name: 'fromext', value: 'two'}));
    out.set = made && made.name ? names([made]) : made;
    out.removed = await outcome(browser.cookies.remove({url, name: 'doomed'}));
    out.after = names(await browser.cookies.getAll({url}));
    out.stores = (await browser.cookies.getAllCookieStores()).map((s) => ({id: s.id, tabs: s.tabIds.length}));
    sendResponse(out);
  })();
  return true;
});
