// Shared by the scripting fixtures' background pages (the test copies it in
// beside them): reports to the test's site, and the site's tab once loaded.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
const outcome = (promise) => promise.then((value) => ({value}), (error) => ({error: String(error.message)}));
const siteTab = async () => {
  for (;;) {
    const [tab] = (await browser.tabs.query({status: 'complete'})).filter((t) => t.url.startsWith('http://127.0.0.1:'));
    if (tab) return tab;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
};
