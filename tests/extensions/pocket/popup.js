// Small content: the window takes its size, and follows it when it grows
// (on the key g).
const report = (name, value) =>
  fetch('http://127.0.0.1:47801/report?name=' + name, {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});
report('popup', {href: location.href});
addEventListener('keydown', (event) => {
  if (event.key !== 'g') return;
  const box = document.getElementById('box');
  box.style.width = '340px';
  box.style.height = '260px';
  report('grown', {});
});
