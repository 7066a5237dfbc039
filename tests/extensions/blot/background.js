// executeScript and insertCSS on the active tab, with what the manifest grants.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
const outcome = (promise) => promise.then((value) => ({value}), (error) => ({error: String(error.message)}));
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

(async () => {
  let tab;
  while (!tab) {
    [tab] = await browser.tabs.query({active: true, status: 'complete'});
    if (!tab) await pause(50);
  }
  report('blot', {
    script: await outcome(browser.tabs.executeScript({code: 'location.pathname'})),
    style: await outcome(browser.tabs.insertCSS(tab.id, {code: 'p { margin: 0 }'})),
  });
})();
