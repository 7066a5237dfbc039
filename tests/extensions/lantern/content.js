// The key s in the page asks the background to show the page action here.
addEventListener('keydown', (event) => {
  if (event.key === 's') chrome.runtime.sendMessage({show: true});
});
