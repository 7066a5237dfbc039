// Once the page has probed, has the background add its rule and probes
// again.
addEventListener('message', (event) => {
  if (event.data !== 'sieve-probed') return;
  chrome.runtime.sendMessage({rules: 'add'}, async (answer) => {
    const status = await fetch('/later/one').then((r) => r.status, () => 'blocked');
    fetch('/report?name=sieve-dynamic', {method: 'POST', body: JSON.stringify({answer, status})});
  });
});
