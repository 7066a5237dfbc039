// Sets an alarm and closes: the background hears it after.
chrome.runtime.onMessage.addListener((message, sender, respond) => respond('here'));
(async () => {
  await browser.alarms.create('from-popup', {delayInMinutes: 1 / 60, periodInMinutes: 1 / 60});
  await fetch('http://127.0.0.1:47801/report?name=popup-set', {method: 'POST', mode: 'no-cors', body: '{}'});
  window.close();
})();
