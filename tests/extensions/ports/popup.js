// Talks to the background on a port that closing this window ends.
const port = chrome.runtime.connect({name: 'popup'});
port.onMessage.addListener((message) =>
  fetch('http://127.0.0.1:47801/report?name=popup-echoed', {method: 'POST', mode: 'no-cors', body: JSON.stringify(message)}));
port.postMessage({from: location.pathname});
