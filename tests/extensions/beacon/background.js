// An action without a popup: each choice of its menu item is a click.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
const failure = (promise) => promise.then(() => 'resolved', (error) => error.message);
const action = browser.browserAction;

let clicks = 0;
chrome.browserAction.onClicked.addListener(async (tab) => {
  clicks++;
  report('clicked', {n: clicks, tabId: tab.id, url: tab.url, active: tab.active});
  if (clicks === 1) {
    await action.setTitle({title: 'Beacon lit'});
    await action.setBadgeText({text: '1', tabId: tab.id});
    report('lit', {title: await action.getTitle({}), badge: await action.getBadgeText({tabId: tab.id}),
                   everywhere: await action.getBadgeText({})});
  } else {
    await action.disable(tab.id);
    report('disabled', {tab: await action.isEnabled({tabId: tab.id}), everywhere: await action.isEnabled({})});
  }
});

(async () => {
  const [tab] = await browser.tabs.query({active: true});
  await action.setBadgeBackgroundColor({color: '#cc0000', tabId: tab.id});
  report('ready', {
    tabId: tab.id,
    title: await action.getTitle({}),
    popup: await action.getPopup({}),
    colour: await action.getBadgeBackgroundColor({tabId: tab.id}),
    otherColour: await action.getBadgeBackgroundColor({}),
    badColour: await failure(action.setBadgeBackgroundColor({color: 'nonsense'})),
    noTab: await failure(action.setBadgeText({text: 'x', tabId: 999})),
    outside: await failure(action.setPopup({popup: 'https://elsewhere.test/p.html'})),
    icon: await failure(action.setIcon({path: 'none.png'})),
    pageAction: typeof chrome.pageAction,
    action: typeof chrome.action,
  });
})();
