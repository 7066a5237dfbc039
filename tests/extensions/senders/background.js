// Reports what the program said of each frame's sender, once all three spoke.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
const seen = {};
chrome.runtime.onMessage.addListener((message, sender) => {
  seen[message.path] = {origin: sender.origin, frameId: sender.frameId, hasUrl: typeof sender.url === 'string'};
  if (Object.keys(seen).length === 3) report('senders', seen);
});
