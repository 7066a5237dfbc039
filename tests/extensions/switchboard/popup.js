console.info('switchboard popup open');
fetch('http://127.0.0.1:47801/report?name=popup', {method: 'POST', mode: 'no-cors', body: JSON.stringify({href: location.href})})
  .then(() => chrome.runtime.openOptionsPage());
