// scripting.executeScript/insertCSS/removeCSS on the site's tab, each step reported.

(async () => {
  const tab = await siteTab();
  const target = {tabId: tab.id};
  // What the page itself reports of its list's style, asked in the page's world.
  const size = () => browser.scripting.executeScript({target, world: 'MAIN', func: () => window.listFont()});
  const out = {};
  out.func = await outcome(browser.scripting.executeScript({
    target, func: (selector, suffix) => document.querySelector(selector).textContent + suffix, args: ['#word', '!'],
  }));
  out.files = await outcome(browser.scripting.executeScript({target, files: ['first.js', 'lines.js']}));
  out.isolated = await outcome(browser.scripting.executeScript({target, func: () => typeof window.listFont}));
  out.main = await outcome(browser.scripting.executeScript({target, world: 'MAIN', func: () => typeof browser}));
  out.frame = await outcome(browser.scripting.executeScript({target: {tabId: tab.id, frameIds: [7]}, func: () => 1}));
  out.before = await outcome(size());
  out.insert = await outcome(browser.scripting.insertCSS({target, css: 'li { font-size: 30px }'}));
  out.inserted = await outcome(size());
  out.remove = await outcome(browser.scripting.removeCSS({target, css: 'li { font-size: 30px }'}));
  out.removed = await outcome(size());
  report('quill', out);
})();
