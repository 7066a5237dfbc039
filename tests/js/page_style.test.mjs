import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

const MAC = { platform: 'MacIntel', userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)' };

// The sheets the script adds, by id, once the content has loaded.
const stylesOf = ({ url = 'https://app.example/', config = {}, mac = false } = {}) => {
  const styles = {};
  const page = createPage({
    url, config, ...(mac ? MAC : {}),
    setup: (w) => { w.__VYRE_INJECT_STYLE__ = (css, id) => { styles[id] = css; }; },
  }).load('event', 'page_style');
  page.contentLoaded();
  return { styles, page };
};

describe('site table', () => {
  const { page } = stylesOf();
  const hosts = (host) => [...page.window.__vyrePageStyleRules.matchingSites(host).map((s) => s.hosts[0])];
  for (const [host, expected] of [
    ['excalidraw.com', ['excalidraw.com']],
    ['EXCALIDRAW.COM', ['excalidraw.com']],
    ['plus.excalidraw.com', ['excalidraw.com']],
    ['notexcalidraw.com', []],
    ['excalidraw.com.evil.test', []],
    ['www.notion.so', ['notion.so']],
    ['team.notion.site', ['notion.so']],
    ['music.youtube.com', ['youtube.com']],
    ['chat.openai.com', ['chatgpt.com']],
    ['openai.com', []],
    ['', []],
  ]) it(`${host || '(none)'} -> ${expected.join() || 'nothing'}`, () => assert.deepEqual(hosts(host), expected));
});

describe('sheets', () => {
  it('every page gets the global rule; a listed site its content rules', () => {
    assert.match(stylesOf().styles['vyre-content-style'], /^html::-webkit-scrollbar \{ display: none !important; \}/);
    assert.match(stylesOf({ url: 'https://excalidraw.com/' }).styles['vyre-content-style'], /--default-bg-color, #fff/);
  });

  it('site styles off keeps the global rule only', () => {
    const { styles } = stylesOf({ url: 'https://excalidraw.com/', config: { site_styles: false } });
    assert.doesNotMatch(styles['vyre-content-style'], /default-bg-color/);
    assert.match(styles['vyre-content-style'], /webkit-scrollbar/);
  });

  it('a visible title bar gets no drag strip style', () => {
    assert.equal(stylesOf({ url: 'https://excalidraw.com/' }).styles['vyre-top-padding-style'], undefined);
    assert.equal(stylesOf({ mac: true, config: { hide_title_bar: false } }).styles['vyre-top-padding-style'], undefined);
  });

  it('without window decorations on Linux: the drag strip alone, never the Mac corrections', () => {
    const { styles } = stylesOf({ url: 'https://excalidraw.com/', config: { hide_window_decorations: true } });
    const top = styles['vyre-top-padding-style'];
    assert.match(top, /#vyre-top-dom \{ position: fixed; top: 0;/);
    assert.match(top, /height: 20px/);
    assert.doesNotMatch(top, /App-menu_top/);
  });

  it('on a Mac under a hidden title bar: the site corrections, whatever the site-styles setting, then the strip', () => {
    const { styles } = stylesOf({ url: 'https://excalidraw.com/', mac: true,
      config: { hide_title_bar: true, site_styles: false } });
    const top = styles['vyre-top-padding-style'];
    assert.ok(top.indexOf('.App-menu_top') >= 0 && top.indexOf('.App-menu_top') < top.indexOf('#vyre-top-dom'));
  });

  it('acts in the top frame only', () => {
    const styles = {};
    const top = createPage();
    createPage({ parent: top, setup: (w) => { w.__VYRE_INJECT_STYLE__ = (css, id) => { styles[id] = css; }; } })
      .load('page_style').contentLoaded();
    assert.deepEqual(styles, {});
  });
});
