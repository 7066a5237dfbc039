// Loading the main page script: what it installs, where, and that a page
// without the native handle or the link rules still works.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

const GLOBALS = ['zoomIn', 'zoomOut', 'setZoom', 'triggerPasteAsPlainText'];

// Everything a user does on a page, to see that nothing throws.
const exercise = async (page) => {
  const input = page.element('input');
  input.focus();
  for (const init of [
    { key: '=', ctrlKey: true }, { key: '[', ctrlKey: true }, { key: 'w', ctrlKey: true },
    { key: 'q', ctrlKey: true }, { key: 'l', ctrlKey: true }, { key: 'H', ctrlKey: true, shiftKey: true },
    { key: 'F11' }, { key: 'c', ctrlKey: true }, { key: 'v', ctrlKey: true }, { key: 'Enter', keyCode: 229 },
  ]) {
    page.key('keydown', init);
    page.key('keyup', init);
  }
  for (const [href, attrs] of [
    ['https://other.example/', {}], ['/docs', { target: '_blank' }], ['/a.zip', {}], [null, { target: '_blank' }],
    ['mailto:a@b.example', {}], [SIGN_IN, {}],
  ]) {
    page.click(page.link(href, attrs));
    page.click(page.link(href, attrs), { ctrlKey: true });
  }
  page.window.open();
  page.window.open('https://other.example/');
  page.window.open('/docs', 'x', 'width=400');
  page.window.zoomOut();
  page.window.setZoom('120%');
  page.window.triggerPasteAsPlainText();
  page.receiveMessage({ data: { type: 'vyre:frame-external-link', url: 'https://other.example/' }, source: {} });
  page.clock.runAll();
  await page.settle();
  await page.settle();
};

const SIGN_IN = 'https://accounts.google.com/o/oauth2/v2/auth?client_id=abc';

test('the page functions the native side evaluates are globals of the main frame', () => {
  const page = createPage({ config: {} }).load('event');
  for (const name of GLOBALS) assert.equal(typeof page.window[name], 'function', name);
  const rules = Object.getOwnPropertyDescriptor(page.window, '__vyreEventRules');
  assert.equal(rules.enumerable, false);
  assert.equal(rules.writable, false);
  assert.equal(Object.isFrozen(rules.value), true);
});

test('the script runs once per document', async () => {
  const page = createPage({ native: true, config: { url: 'https://app.example/' } });
  page.load('every_frame', 'event', 'event');
  page.contentLoaded();
  page.key('keydown', { key: '=', ctrlKey: true });
  page.click(page.link('https://other.example/'));
  await page.settle();
  assert.deepEqual(page.invocations.map((i) => i.cmd), ['set_zoom', 'plugin:opener|open_url']);
});

test('a page that has already loaded is set up at once', async () => {
  const page = createPage({ native: true, config: { url: 'https://app.example/', zoom: 150 } });
  page.document.readyState = 'complete';
  page.load('every_frame', 'event');
  assert.deepEqual(page.invocations.map((i) => i.args), [{ percent: 150 }]);
  assert.equal(page.window.open('https://other.example/'), null);
});

test('in a subframe the script installs nothing', () => {
  const top = createPage({ config: {} });
  const frame = createPage({ url: 'https://ads.example/', parent: top, native: true, config: {} });
  frame.load('every_frame');
  const frameOpen = frame.window.open;
  frame.load('event');
  frame.contentLoaded();
  for (const name of [...GLOBALS, '__vyreEventRules']) assert.equal(name in frame.window, false, name);
  assert.equal(frame.window.open, frameOpen);
});

test('without the native handle, the link rules or a configuration nothing throws', async () => {
  const variants = [
    ['no native handle', { config: { url: 'https://app.example/' } }, ['every_frame', 'event']],
    ['no link rules', { native: true, config: { url: 'https://app.example/' } }, ['event']],
    ['nothing at all', {}, ['event']],
    ['a configuration that is no object', { config: 'broken' }, ['every_frame', 'event']],
    ['a refusing bridge', { native: () => { throw new Error('refused'); }, config: {} },
      ['every_frame', 'event']],
  ];
  for (const [label, options, scripts] of variants) {
    const page = createPage({ url: 'https://app.example/home', ...options });
    assert.doesNotThrow(() => page.load(...scripts), label);
    assert.doesNotThrow(() => page.contentLoaded(), label);
    await exercise(page);
    assert.deepEqual(page.errors, [], label);
  }
});

test('without the native handle the page keys still navigate and the zoom is still remembered', async () => {
  const page = createPage({ url: 'https://app.example/home', config: { url: 'https://app.example/' } });
  page.load('every_frame', 'event');
  page.contentLoaded();
  page.key('keydown', { key: 'r', ctrlKey: true });
  page.window.zoomIn();
  await page.settle();
  assert.deepEqual(page.navigations, [{ kind: 'reload', url: 'https://app.example/home' }]);
  assert.equal(page.window.localStorage.getItem('htmlZoom'), '110%');
});
