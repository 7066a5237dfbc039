// On a page that asks for it: numbers to the background and back on one
// port, an answer on the background's own port, a port it disconnects
// itself, and one that its page's navigation ends.
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});

// Opens a port, sends `message` and resolves once the echo came.
const echoed = (name, message) => new Promise((resolve) => {
  const port = browser.runtime.connect({name});
  port.onMessage.addListener(() => resolve(port));
  port.postMessage(message);
});

const afterwards = async () => {
  const bye = await echoed('bye', 'bye');
  bye.disconnect();
  await echoed('stay', 'stay');
  await report('navigating', {});
  location.href = '/next';
};

if (document.getElementById('talk')) {
  chrome.runtime.onConnect.addListener((port) => {
    port.onMessage.addListener((message) => port.postMessage({answer: message.question, name: port.name}));
    port.onDisconnect.addListener(() => report('tab-port-gone', {name: port.name}).then(afterwards));
  });
  const numbers = chrome.runtime.connect({name: 'numbers'});
  const echoes = [];
  numbers.onMessage.addListener((message, port) => {
    echoes.push(message.echo);
    if (echoes.length === 3) report('numbers-echoed', {echoes, same: port === numbers});
  });
  for (const n of [1, 2, 3]) numbers.postMessage({n});
}
