import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

const APP = 'https://app.example/';
const MESSAGE_TYPE = 'vyre:frame-external-link';
const FRAME_SCRIPTS = ['every_frame'];

// The app's window with one embedded frame; the frame gets the all-frames scripts.
const framed = ({ frameUrl = 'https://embed.test/widget', config = { url: APP }, platform, popups } = {}) => {
  const top = createPage({ url: 'https://app.example/home', config, platform });
  const frame = createPage({ url: frameUrl, parent: top, config, platform, popups }).load(...FRAME_SCRIPTS);
  return { top, frame };
};

const forwarded = (top) => top.posted.map(({ data, targetOrigin }) => {
  assert.equal(targetOrigin, '*');
  assert.equal(data.type, MESSAGE_TYPE);
  assert.deepEqual(Object.keys(data).sort(), ['type', 'url']);
  return data.url;
});

describe('link clicks in a subframe', () => {
  const OWN_FRAME = 'https://app.example/embed/';
  const cases = [
    // description, link attributes, options, forwarded address (null: left to the frame)
    ['a link to another site', { href: 'https://elsewhere.test/page' }, {}, 'https://elsewhere.test/page'],
    ['a relative link of a third-party frame', { href: '/about' }, {}, 'https://embed.test/about'],
    ['a link to the app\'s site', { href: 'https://www.app.example/page' }, {}, null],
    ['a relative link of a frame on the app\'s site', { href: 'next' }, { frameUrl: OWN_FRAME }, null],
    ['a sign-in link', { href: 'https://accounts.google.com/o/oauth2/auth' }, {}, null],
    ['target _blank', { href: 'https://elsewhere.test/', target: '_blank' }, {}, 'https://elsewhere.test/'],
    ['target _NEW', { href: 'https://elsewhere.test/', target: '_NEW' }, {}, 'https://elsewhere.test/'],
    ['target _self', { href: 'https://elsewhere.test/', target: '_self' }, {}, 'https://elsewhere.test/'],
    ['a named frame target', { href: 'https://elsewhere.test/', target: 'sidebar' }, {}, null],
    ['target _top', { href: 'https://elsewhere.test/', target: '_top' }, {}, null],
    ['target _parent', { href: 'https://elsewhere.test/', target: '_parent' }, {}, null],
    ['a download link', { href: 'https://elsewhere.test/a.zip', download: '' }, {}, null],
    ['a fragment', { href: '#section' }, {}, null],
    ['a padded fragment', { href: '  #x' }, {}, null],
    ['an empty address', { href: '  ' }, {}, null],
    ['a script address', { href: 'javascript:void(0)' }, {}, null],
    ['an ftp address', { href: 'ftp://files.test/a' }, {}, null],
    ['an address that does not parse', { href: 'http://' }, {}, null],
    ['a link without an address', {}, {}, null],
    ['forced internal navigation', { href: 'https://elsewhere.test/' },
      { config: { url: APP, force_internal_navigation: true } }, null],
    ['a pattern that claims the address', { href: 'https://partner.test/x' },
      { config: { url: APP, internal_url_regex: 'partner\\.test' } }, null],
    ['a pattern that misses the address', { href: 'https://other.test/x' },
      { config: { url: APP, internal_url_regex: 'partner\\.test' } }, 'https://other.test/x'],
    ['no configuration at all', { href: 'https://elsewhere.test/' }, { config: undefined }, 'https://elsewhere.test/'],
  ];
  for (const [description, attrs, options, expected] of cases) {
    it(`${description} -> ${expected ?? 'left to the frame'}`, () => {
      const { top, frame } = framed(options);
      const link = frame.link(null, attrs);
      const later = [];
      link.addEventListener('click', () => later.push('link'));
      frame.document.addEventListener('click', () => later.push('document'));
      const event = frame.click(link);

      assert.deepEqual(forwarded(top), expected === null ? [] : [expected]);
      assert.equal(event.defaultPrevented, expected !== null);
      assert.deepEqual(later, expected === null ? ['link', 'document'] : []);
      assert.deepEqual(frame.errors, []);
    });
  }

  it('takes clicks on what lies inside the link', () => {
    const { top, frame } = framed();
    const link = frame.link('https://elsewhere.test/');
    frame.click(frame.element('img', {}, frame.element('span', {}, link)));
    assert.deepEqual(forwarded(top), ['https://elsewhere.test/']);
  });

  it('resolves against the frame\'s base address', () => {
    const { top, frame } = framed();
    frame.element('base', { href: 'https://cdn.other.test/dir/' }, frame.document.head);
    frame.click(frame.link('page'));
    assert.deepEqual(forwarded(top), ['https://cdn.other.test/dir/page']);
  });

  it('ignores clicks outside links', () => {
    const { top, frame } = framed();
    const event = frame.click(frame.element('button'));
    assert.equal(event.defaultPrevented, false);
    assert.deepEqual(forwarded(top), []);
  });
});

describe('mail and telephone links in a subframe', () => {
  it('are handed up after the page\'s own handlers', () => {
    const { top, frame } = framed();
    const link = frame.link('mailto:team@elsewhere.test');
    const seenBefore = [];
    frame.document.addEventListener('click', () => seenBefore.push(forwarded(top).length));
    const event = frame.click(link);
    assert.deepEqual(seenBefore, [0]);
    assert.deepEqual(forwarded(top), ['mailto:team@elsewhere.test']);
    assert.equal(event.defaultPrevented, true);
  });

  const stays = [
    ['the page prevents the click', {}, (link) => link.addEventListener('click', (e) => e.preventDefault())],
    ['navigation is forced internal', { config: { url: APP, force_internal_navigation: true } }],
    ['a named frame target', {}, (link) => link.setAttribute('target', 'sidebar')],
    ['a pattern that claims it', { config: { url: APP, internal_url_regex: '^tel:' } }],
  ];
  for (const [description, options, prepare] of stays) {
    it(`stay with the frame when ${description}`, () => {
      const { top, frame } = framed(options);
      const link = frame.link('tel:+100');
      if (prepare) prepare(link);
      frame.click(link);
      assert.deepEqual(forwarded(top), []);
    });
  }
});

describe('window.open in a subframe', () => {
  const OWN_FRAME = 'https://app.example/embed/';
  // expected: the forwarded address, or 'engine' for the unchanged call, or
  // ['popup', address] for a popup opened at its resolved address, or
  // 'refused' for a new window that new_window off turns down (not even asked of the engine).
  const NEW = { url: APP, new_window: true };
  const cases = [
    ['another site, no name', ['https://elsewhere.test/'], {}, 'https://elsewhere.test/'],
    ['another site, _blank', ['https://elsewhere.test/', '_blank'], {}, 'https://elsewhere.test/'],
    ['another site, _BLANK', ['https://elsewhere.test/', '_BLANK'], {}, 'https://elsewhere.test/'],
    ['another site, empty name', ['https://elsewhere.test/', ''], {}, 'https://elsewhere.test/'],
    ['a relative address', ['/x?y=1'], {}, 'https://embed.test/x?y=1'],
    ['a sized popup of another site', ['https://elsewhere.test/', 'win', 'width=500'], {}, 'https://elsewhere.test/'],
    ['a mail address', ['mailto:a@elsewhere.test'], {}, 'mailto:a@elsewhere.test'],
    ['no address', [], {}, 'engine'],
    ['a blank address', ['   '], {}, 'engine'],
    ['about:blank', ['about:blank', '_blank'], {}, 'engine'],
    ['a fragment', ['#top'], {}, 'refused'],
    ['a fragment, new windows', ['#top'], { config: NEW }, 'engine'],
    ['a script address', ['javascript:alert(1)'], {}, 'refused'],
    ['a script address, new windows', ['javascript:alert(1)'], { config: NEW }, 'engine'],
    ['the app\'s site', ['https://app.example/page'], {}, 'refused'],
    ['the app\'s site, new windows', ['https://app.example/page'], { config: NEW }, 'engine'],
    ['the app\'s site in a sized popup', ['https://app.example/page', '', 'width=300,height=200'], {}, 'engine'],
    ['the app\'s site, one side given', ['https://app.example/page', 'x', 'innerWidth=300'], {}, 'refused'],
    ['a named frame', ['https://elsewhere.test/', 'sibling'], {}, 'engine'],
    ['a name no frame has', ['https://app.example/page', 'nobody'], {}, 'refused'],
    ['the top frame', ['https://elsewhere.test/', '_top'], {}, 'engine'],
    ['the frame itself', ['https://app.example/page', '_SELF'], {}, 'engine'],
    ['a sign-in address', ['https://accounts.google.com/'], {}, 'refused'],
    ['a sign-in address, new windows', ['https://accounts.google.com/'], { config: NEW }, 'engine'],
    ['a sized sign-in popup on Linux', ['https://accounts.google.com/', '', 'width=500,height=600'], {}, 'engine'],
    ['a sized popup named as a sign-in window', ['https://elsewhere.test/', 'oauth', 'width=500,height=1'], {},
      'engine'],
    ['a named window without size', ['https://elsewhere.test/', 'login'], {}, 'refused'],
    ['a sized popup without opener', ['https://elsewhere.test/', 'w', 'width=500,height=5,noopener'], {}, 'engine'],
    ['forced internal navigation', ['https://elsewhere.test/'],
      { config: { url: APP, force_internal_navigation: true } }, 'refused'],
    ['forced internal navigation, new windows', ['https://elsewhere.test/'],
      { config: { ...NEW, force_internal_navigation: true } }, 'engine'],
    // Sign-in popups of the frame itself, where the platform opens them.
    ['a sized sign-in popup on a Mac', ['https://accounts.google.com/o/oauth2/auth', '', 'width=500,height=600'],
      { platform: 'MacIntel' }, ['popup', 'https://accounts.google.com/o/oauth2/auth']],
    ['a relative sized sign-in popup', ['/login', 'auth', 'popup,width=400,height=300'],
      { platform: 'MacIntel', frameUrl: OWN_FRAME }, ['popup', 'https://app.example/login']],
    ['an unsized sign-in popup', ['/login', 'auth', 'popup'], { platform: 'MacIntel', frameUrl: OWN_FRAME }, 'refused'],
    ['a sized popup of the app\'s site', ['/popup', '', 'width=400,height=300'],
      { platform: 'MacIntel', frameUrl: OWN_FRAME }, ['popup', 'https://app.example/popup']],
    ['a sized popup of the app\'s site with new windows', ['/popup', '', 'width=400'],
      { platform: 'MacIntel', frameUrl: OWN_FRAME, config: { url: APP, new_window: true } }, 'engine'],
    ['a sized popup of another site on a Mac', ['https://elsewhere.test/', '', 'width=400'],
      { platform: 'MacIntel' }, 'https://elsewhere.test/'],
    ['a sized ftp popup on a Mac', ['ftp://files.test/', 'w', 'width=400,height=400'], { platform: 'MacIntel' },
      'engine'],
  ];
  for (const [description, args, options, expected] of cases) {
    it(`${description} -> ${Array.isArray(expected) ? 'its own popup' : expected}`, () => {
      const { top, frame } = framed(options);
      const sibling = createPage({ url: 'https://embed.test/other', parent: top, config: options.config });
      top.window.sibling = sibling.window;
      const result = frame.window.open(...args);
      const [url, name, features] = args;

      if (expected === 'refused') {
        assert.equal(result, null);
        assert.deepEqual(frame.opened, []);
        assert.deepEqual(forwarded(top), []);
      } else if (expected === 'engine') {
        assert.equal(frame.opened.length, 1);
        assert.deepEqual(frame.opened[0], { url, name, features, self: true, window: frame.opened[0].window });
        assert.equal(result, frame.opened[0].window);
        assert.deepEqual(forwarded(top), []);
      } else if (Array.isArray(expected)) {
        assert.equal(frame.opened.length, 1);
        assert.deepEqual(frame.opened[0], { url: expected[1], name, features, self: true, window: result });
        assert.equal(result.opener, frame.window);
        assert.deepEqual(forwarded(top), []);
      } else {
        assert.equal(result, null);
        assert.deepEqual(frame.opened, []);
        assert.deepEqual(forwarded(top), [expected]);
      }
      assert.deepEqual(frame.errors, []);
    });
  }

  it('passes page input that is no address to the engine without throwing', () => {
    const inputs = [
      [Symbol('x')],
      [{ toString() { throw new Error('page toString'); } }],
      ['https://elsewhere.test/', { toString() { throw new Error('page name'); } }],
      ['https://elsewhere.test/', 'w', { toString() { throw new Error('page features'); } }],
      [42, 42, 42],
    ];
    for (const args of inputs) {
      const { top, frame } = framed({ platform: 'MacIntel' });
      assert.doesNotThrow(() => frame.window.open(...args));
      assert.equal(frame.opened.length, 1);
      assert.deepEqual(forwarded(top), []);
    }
  });
});

describe('frame_links in the top frame', () => {
  it('changes nothing', () => {
    const top = createPage({ url: 'https://app.example/', config: { url: APP } });
    const engineOpen = top.window.open;
    top.load(...FRAME_SCRIPTS);
    assert.equal(top.window.open, engineOpen);
    const event = top.click(top.link('https://elsewhere.test/'));
    assert.equal(event.defaultPrevented, false);
    assert.equal(top.window.open('https://elsewhere.test/'), top.opened[0].window);
    assert.deepEqual(top.posted, []);
  });

  it('runs once per document of a subframe', () => {
    const { top, frame } = framed();
    const routed = frame.window.open;
    frame.load('every_frame');
    assert.equal(frame.window.open, routed);
    frame.click(frame.link('https://elsewhere.test/'));
    assert.equal(forwarded(top).length, 1);
  });

  it('stays out of the way without the frame rules', () => {
    const top = createPage({ config: { url: APP } });
    const setup = (win) => { delete win.__VYRE_FRAME_RULES__; };
    const frame = createPage({ url: 'https://embed.test/', parent: top, config: { url: APP }, setup });
    const engineOpen = frame.window.open;
    frame.load('every_frame');
    assert.equal(frame.window.open, engineOpen);
    assert.equal(frame.window.getRootDomain, undefined);
    assert.match(frame.logText('error'), /^\[Vyre\] /);
    const event = frame.click(frame.link('https://elsewhere.test/'));
    assert.equal(event.defaultPrevented, false);
    assert.deepEqual(top.posted, []);
  });
});

// The other half of the bridge: the main page script's receiver.
describe('the top page receiving frame links', () => {
  const withReceiver = ({ config = { url: APP }, loaded = true } = {}) => {
    const top = createPage({ url: 'https://app.example/home', config, native: true })
      .load(...FRAME_SCRIPTS, 'event');
    if (loaded) top.contentLoaded();
    const frame = createPage({ url: 'https://embed.test/widget', parent: top, config }).load(...FRAME_SCRIPTS);
    return { top, frame };
  };
  const opened = async (top) => {
    await top.settle();
    return top.invocations.filter((i) => i.cmd === 'plugin:opener|open_url').map((i) => i.args.url);
  };
  const message = (url) => ({ type: MESSAGE_TYPE, url });

  it('opens what a live frame hands up in the system browser', async () => {
    const { top, frame } = withReceiver();
    frame.click(frame.link('https://elsewhere.test/x'));
    assert.equal(top.posted.length, 1);
    top.receiveMessage({ data: top.posted[0].data, source: frame.window });
    assert.deepEqual(await opened(top), ['https://elsewhere.test/x']);
  });

  it('accepts frames at any depth below the window', async () => {
    const { top, frame } = withReceiver();
    const inner = createPage({ url: 'https://inner.test/', parent: frame, config: { url: APP } }).load(...FRAME_SCRIPTS);
    inner.click(inner.link('https://elsewhere.test/deep'));
    top.receiveMessage({ data: top.posted[0].data, source: inner.window });
    assert.deepEqual(await opened(top), ['https://elsewhere.test/deep']);
  });

  const ignoredSources = [
    ['a removed frame', ({ frame }) => { frame.detach(); return frame.window; }],
    ['the main window itself', ({ top }) => top.window],
    ['a window outside the frame tree', () => createPage({ url: 'https://elsewhere.test/' }).window],
    ['no source', () => null],
  ];
  for (const [description, sourceOf] of ignoredSources) {
    it(`ignores a message from ${description}`, async () => {
      const pages = withReceiver();
      const source = sourceOf(pages);
      pages.top.receiveMessage({ data: message('https://elsewhere.test/'), source });
      assert.deepEqual(await opened(pages.top), []);
      assert.deepEqual(pages.top.errors, []);
    });
  }

  const ignoredData = [
    null, 'https://elsewhere.test/', 42, [], { url: 'https://elsewhere.test/' },
    { type: 'other', url: 'https://elsewhere.test/' }, { type: MESSAGE_TYPE }, { type: MESSAGE_TYPE, url: 42 },
    message('javascript:alert(1)'), message('ftp://files.test/'), message('file:///etc/passwd'),
    message('not an address'), message('/relative'),
    message('https://www.app.example/'), message('https://accounts.google.com/'),
  ];
  for (const data of ignoredData) {
    it(`opens nothing for ${JSON.stringify(data)}`, async () => {
      const { top, frame } = withReceiver();
      top.receiveMessage({ data, source: frame.window });
      assert.deepEqual(await opened(top), []);
      assert.deepEqual(top.errors, []);
    });
  }

  it('opens nothing with forced internal navigation', async () => {
    const { top, frame } = withReceiver({ config: { url: APP, force_internal_navigation: true } });
    top.receiveMessage({ data: message('https://elsewhere.test/'), source: frame.window });
    assert.deepEqual(await opened(top), []);
  });

  it('routes links that arrive before the page has loaded, from frames still there', async () => {
    const { top, frame } = withReceiver({ loaded: false });
    const gone = createPage({ url: 'https://gone.test/', parent: top, config: { url: APP } });
    gone.click(gone.link('https://elsewhere.test/gone'));
    top.receiveMessage({ data: message('https://elsewhere.test/gone'), source: gone.window });
    gone.detach();
    top.deactivate();  // that click's activation runs out
    top.clock.advance(100);
    frame.click(frame.link('https://elsewhere.test/early'));
    top.receiveMessage({ data: message('https://elsewhere.test/early'), source: frame.window });
    assert.deepEqual(await opened(top), []);
    top.contentLoaded();
    assert.deepEqual(await opened(top), ['https://elsewhere.test/early']);
  });
});
