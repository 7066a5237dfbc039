import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

// A page whose native window goes full screen when asked (unless `refuse`),
// with the events the script sends recorded.
const fullscreenPage = ({ refuse = false, engine = false } = {}) => {
  let windowFullscreen = false;
  const page = createPage({
    native: (cmd, args) => {
      if (cmd === 'plugin:window|set_fullscreen') {
        if (refuse) throw new Error('Command plugin:window|set_fullscreen not allowed');
        windowFullscreen = args.value;
        return null;
      }
      if (cmd === 'plugin:window|is_fullscreen') return windowFullscreen;
      return null;
    },
    setup: (w) => { if (engine) w.document.fullscreenEnabled = true; },
  });
  page.load('fullscreen_polyfill');
  page.events = [];
  for (const type of ['fullscreenchange', 'webkitfullscreenchange'])
    page.document.addEventListener(type, (e) => page.events.push([type, e.target === page.document ? 'document' : 'element']));
  page.native = { get fullscreen() { return windowFullscreen; }, leave() { windowFullscreen = false; } };
  return page;
};

const fullscreenCommands = (page) => page.invocations.filter((i) => i.cmd === 'plugin:window|set_fullscreen')
  .map((i) => i.args.value);

describe('installation', () => {
  it('an engine with element full screen keeps its own API', () => {
    const page = fullscreenPage({ engine: true });
    assert.equal(page.window.__VYRE_FULLSCREEN_POLYFILL__, undefined);
    assert.equal(page.document.getElementById('vyre-fullscreen-style'), null);
    assert.equal(typeof page.window.Element.prototype.requestFullscreen, 'undefined');
  });

  it('without one, the API comes once the head and the native handle are there', () => {
    const page = fullscreenPage();
    assert.equal(page.document.fullscreenEnabled, true);
    assert.equal(page.document.webkitFullscreenEnabled, true);
    assert.equal(page.document.fullscreenElement, null);
    assert.equal(typeof page.document.exitFullscreen, 'function');
    assert.ok(page.document.getElementById('vyre-fullscreen-style'));
  });
});

describe('entering and leaving', () => {
  it('a nested player fills the window, then goes back to its place', async () => {
    const page = fullscreenPage();
    const box = page.element('div');
    const player = page.element('div', {}, box);
    const after = page.element('span', {}, box);
    player.style.width = '320px';
    await player.requestFullscreen();
    assert.equal(page.native.fullscreen, true);
    assert.equal(page.document.fullscreenElement, player);
    assert.equal(page.document.webkitCurrentFullScreenElement, player);
    assert.equal(player.parentNode, page.document.body);
    assert.ok(player.classList.contains('vyre-fullscreen-element'));
    assert.ok(page.document.body.classList.contains('vyre-fullscreen-active'));
    assert.deepEqual(page.events, [['fullscreenchange', 'document'], ['fullscreenchange', 'element'],
      ['webkitfullscreenchange', 'document'], ['webkitfullscreenchange', 'element']]);

    page.events.length = 0;
    await page.document.exitFullscreen();
    assert.equal(page.native.fullscreen, false);
    assert.equal(page.document.fullscreenElement, null);
    assert.equal(player.parentNode, box);
    assert.equal(player.nextSibling, after);
    assert.equal(player.style.width, '320px');
    assert.ok(!player.classList.contains('vyre-fullscreen-element'));
    assert.ok(!page.document.body.classList.contains('vyre-fullscreen-active'));
    assert.equal(page.events.length, 4);
  });

  it('a direct child of the body stays where it is', async () => {
    const page = fullscreenPage();
    const first = page.element('video');
    const second = page.element('p');
    await first.webkitRequestFullscreen();
    assert.equal(first.nextSibling, second);
    await page.document.webkitExitFullscreen();
    assert.equal(first.nextSibling, second);
  });

  it('a refused native full screen rejects and changes nothing', async () => {
    const page = fullscreenPage({ refuse: true });
    const box = page.element('div');
    const player = page.element('div', {}, box);
    await assert.rejects(player.requestFullscreen());
    assert.equal(player.parentNode, box);
    assert.equal(page.document.fullscreenElement, null);
    assert.deepEqual(page.events, []);
  });

  it('Escape and the window\'s own controls leave it', async () => {
    const page = fullscreenPage();
    const player = page.element('div', {}, page.element('div'));
    await player.requestFullscreen();
    page.key('keydown', { key: 'Escape' });
    await page.settle();
    assert.equal(page.document.fullscreenElement, null);
    assert.deepEqual(fullscreenCommands(page), [true, false]);

    await player.requestFullscreen();
    page.native.leave();  // the window left full screen by itself
    page.clock.advance(500);
    await page.settle();
    assert.equal(page.document.fullscreenElement, null);
    assert.deepEqual(fullscreenCommands(page), [true, false, true, false]);
  });
});
