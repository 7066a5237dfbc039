// Items for the page, a link, a selection and a submenu of two; each click
// is reported with what the listener heard.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
chrome.contextMenus.create({id: 'page', title: 'Pointer page'});
chrome.contextMenus.create({id: 'link', title: 'Pointer link', contexts: ['link'], targetUrlPatterns: ['*://*/target*']});
browser.menus.create({id: 'find', title: 'Find “%s”', contexts: ['selection']});
const more = chrome.contextMenus.create({title: 'More', contexts: ['all']});
chrome.contextMenus.create({id: 'first', parentId: more, title: 'First', contexts: ['all']});
chrome.contextMenus.create({id: 'second', parentId: more, title: 'Second', contexts: ['all']}, () => {
  const duplicate = chrome.contextMenus.create({id: 'first', title: 'Again'}, () => {
    report('menus-ready', {more, duplicate, error: chrome.runtime.lastError ? chrome.runtime.lastError.message : null});
  });
});
chrome.contextMenus.onClicked.addListener((info, tab) => report('clicked', {info, tab: {id: tab.id, url: tab.url}}));
