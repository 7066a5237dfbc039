// A port nobody takes: it disconnects at once with the browsers' error. In
// a frame the program refuses it, as its answers could not reach the frame.
const port = chrome.runtime.connect({name: 'anyone'});
port.onDisconnect.addListener((p) => {
  const seen = {lastError: chrome.runtime.lastError?.message ?? null, error: p.error?.message ?? null};
  let thrown = null;
  try { p.postMessage('late'); } catch (e) { thrown = e.message; }
  const name = window === window.top ? 'unheard' : 'unheard-in-frame';
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify({...seen, thrown})});
});
