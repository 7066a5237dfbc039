// Records what it hears of tabs, windows and navigations, and drives the
// app's tab through an update, a refused one and a reload.
const site = 'http://127.0.0.1:47801/';
const report = (name, value) =>
  fetch(site + 'report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});

const heard = [];
let waiters = [];
const listen = (namespace, names) => {
  for (const name of names)
    browser[namespace][name].addListener((...args) => {
      heard.push({name: namespace + '.' + name, args});
      const now = waiters;
      waiters = [];
      for (const check of now) check();
    });
};
listen('tabs', ['onCreated', 'onUpdated', 'onActivated', 'onRemoved']);
listen('windows', ['onCreated', 'onRemoved', 'onFocusChanged']);
listen('webNavigation', ['onBeforeNavigate', 'onCommitted', 'onDOMContentLoaded', 'onCompleted', 'onErrorOccurred']);

// The first event heard since `from` that `test` accepts.
const until = (from, test) => new Promise((resolve) => {
  const check = () => {
    const found = heard.slice(from).find(test);
    if (found) resolve(found);
    else waiters.push(check);
  };
  check();
});
const named = (name, url) => (e) => e.name === name && (url === undefined || e.args[0].url === url);

(async () => {
  const r = {};
  const [tab] = await browser.tabs.query({});
  r.tabId = tab.id;
  // The app's first page first, if it is still loading.
  let from = heard.length;
  const first = await browser.tabs.get(tab.id);
  if (first.status !== 'complete' || first.url !== site) await until(from, named('webNavigation.onCompleted', site));

  from = heard.length;
  r.updated = await browser.tabs.update(tab.id, {url: site + 'page'});
  await until(from, named('webNavigation.onCompleted', site + 'page'));
  // The engine may tell the title after the end of the load.
  await until(from, (e) => e.name === 'tabs.onUpdated' && e.args[1].title === 'Page');
  r.load = heard.slice(from);

  r.refused = await browser.tabs.update(tab.id, {url: 'https://elsewhere.example/'}).then((t) => t.url, (e) => e.message);
  r.refusedByCallback = await new Promise((resolve) =>
    chrome.tabs.update({url: 'file:///etc/passwd'}, (t) => resolve(chrome.runtime.lastError?.message ?? t.url)));
  r.activated = (await browser.tabs.update({active: true})).id;
  // The app opens no window or tab for an extension; another site's address
  // goes where the app's links to it go.
  r.createdInApp = await browser.tabs.create({url: site + 'page'}).then(() => 'opened', (e) => e.message);
  r.createdOutside = await browser.tabs.create({url: 'https://elsewhere.example/query?q=1', active: false})
    .then((t) => String(t), (e) => e.message);

  from = heard.length;
  r.reloaded = await browser.tabs.reload(tab.id, {bypassCache: true});
  await until(from, named('webNavigation.onCompleted', site + 'page'));
  r.reload = heard.slice(from).map((e) => e.name);

  // A site address nothing answers on.
  from = heard.length;
  await browser.tabs.update(tab.id, {url: 'http://127.0.0.1:47899/'});
  const error = await until(from, named('webNavigation.onErrorOccurred', 'http://127.0.0.1:47899/'));
  r.failed = heard.slice(from, heard.indexOf(error) + 1)
    .filter((e) => e.name.startsWith('webNavigation.')).map((e) => [e.name, e.args[0].url]);
  r.error = error.args[0].error;
  await report('first', r);

  // A second app window, then a third once the second has closed.
  for (const name of ['second', 'third']) {
    from = heard.length;
    await until(from, named('windows.onFocusChanged'));
    await report(name, heard.slice(from));
  }
})();
