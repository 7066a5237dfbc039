// Does what the test's plan (/timekeeper/plan on the site) asks, and says
// what it saw.
const site = 'http://127.0.0.1:47801';
const report = (name, value) =>
  fetch(site + '/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const gate = async (name) => { while ((await (await fetch(site + '/timekeeper/gate/' + name)).text()) !== 'open') await pause(100); };
const failure = (promise) => promise.then(() => 'resolved', (e) => e.message);

let ticks = 0;
chrome.alarms.onAlarm.addListener(async (alarm) => {
  const at = Date.now();
  if (alarm.name === 'tick') {
    ticks++;
    report('tick', {alarm, early: at < alarm.scheduledTime, ticks});
    if (ticks === 2) {
      const cleared = await browser.alarms.clear('tick');
      // Later than a third tick would come: what it finds tells whether one came.
      await browser.alarms.create('after', {delayInMinutes: 1 / 60});
      report('tick-cleared', {cleared, left: (await browser.alarms.getAll()).map((a) => a.name)});
    }
  } else if (alarm.name === 'after') {
    report('after', {ticks, left: await browser.alarms.getAll()});
  } else if (alarm.name === 'from-popup') {
    // The popup answers while it is open.
    const popupOpen = await browser.runtime.sendMessage('popup?').then(() => true, () => false);
    if (popupOpen) return;
    await browser.alarms.clear('from-popup');
    report('popup-alarm', {alarm});
  }
});

const alarms = async () => {
  const now = Date.now();
  await browser.alarms.create('later', {delayInMinutes: 60});
  await browser.alarms.create({when: now + 3600000, periodInMinutes: 5});
  const answers = {
    later: await browser.alarms.get('later'),
    unnamed: await browser.alarms.get(),
    missing: await browser.alarms.get('missing'),
    names: (await browser.alarms.getAll()).map((a) => a.name).sort(),
    none: await failure(browser.alarms.create('bad', {})),
    both: await failure(browser.alarms.create('bad', {when: now + 5000, delayInMinutes: 1})),
    clearedLater: await browser.alarms.clear('later'),
    clearedAgain: await browser.alarms.clear('later'),
    clearedAll: await browser.alarms.clearAll(),
    left: await browser.alarms.getAll(),
    now,
  };
  report('alarm-answers', answers);
  chrome.alarms.create('tick', {delayInMinutes: 1 / 60, periodInMinutes: 1 / 60});
};

const notifications = async () => {
  chrome.notifications.onClicked.addListener((id) => report('clicked', {id}));
  chrome.notifications.onClosed.addListener((id, byUser) => report('closed', {id, byUser}));
  const options = {type: 'basic', title: 'Tea', message: 'is <ready>', iconUrl: 'icon.png'};
  const id = await browser.notifications.create('kettle', options);
  const made = await browser.notifications.create({...options, title: 'Second'});
  const all = await browser.notifications.getAll();
  const untitled = await failure(browser.notifications.create({type: 'basic', message: 'm'}));
  report('notified', {id, made, all, untitled});
  await gate('clear');
  report('cleared', {made: await browser.notifications.clear(made), unknown: await browser.notifications.clear('nope'),
                     all: await browser.notifications.getAll()});
};

const downloads = async () => {
  const seen = [];
  chrome.downloads.onCreated.addListener((item) => seen.push(['created', item]));
  chrome.downloads.onChanged.addListener(async (delta) => {
    seen.push(['changed', delta]);
    if (!delta.state) return;
    report('download-' + delta.state.current, {delta, seen, found: await browser.downloads.search({id: delta.id})});
  });
  report('download-refused', {ftp: await failure(browser.downloads.download({url: 'ftp://127.0.0.1/tea.txt'}))});
  await gate('download');
  const id = await browser.downloads.download({url: site + '/files/tea.txt', filename: 'tea.txt',
                                               conflictAction: 'uniquify', saveAs: false});
  report('download-started', {id});
  await browser.downloads.download({url: site + '/files/missing.txt'});
};

(async () => {
  const plan = await fetch(site + '/timekeeper/plan').then((r) => r.json()).catch(() => ({}));
  if (plan.alarms) alarms();
  if (plan.notifications) notifications();
  if (plan.downloads) downloads();
})();
