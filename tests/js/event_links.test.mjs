// The main page script's routing of link clicks, window.open calls, subframe
// links and downloads.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

const MAC = 'MacIntel';
const BASE = { url: 'https://app.example/' };
const SIGN_IN = 'https://accounts.google.com/o/oauth2/v2/auth?client_id=abc';

// Records the hidden links that the script clicks for the engine's own download.
const recordAnchors = (page) => {
  const anchors = [];
  page.document.addEventListener('click', (event) => {
    const a = event.target;
    if (a.style.display !== 'none') return;
    anchors.push({ href: a.href, download: a.getAttribute('download'), display: a.style.display,
      trusted: event.isTrusted, inBody: a.parentNode === page.document.body });
  }, true);
  return anchors;
};

const openPage = ({ config = BASE, native, load = true, ...rest } = {}) => {
  const page = createPage({ url: 'https://app.example/home', config, native: native ?? true, ...rest });
  page.load('every_frame', 'event');
  page.engineDownloads = recordAnchors(page);
  if (load) page.contentLoaded();
  return page;
};

// What a click or call led to, in words: each native command, engine
// download, navigation and engine popup, else "window" when the engine goes
// on with the click and "nothing" when it was prevented.
const outcome = async (page, event = null) => {
  await page.settle();
  const parts = [];
  for (const { cmd, args } of page.invocations) {
    if (cmd === 'plugin:opener|open_url') parts.push(`browser ${args.url}`);
    else if (cmd === 'download_file') parts.push(`download ${args.params.url} as ${args.params.filename}`);
    else parts.push(cmd);
  }
  for (const { href, download } of page.engineDownloads) parts.push(`engine download ${href} as "${download}"`);
  for (const { kind, url } of page.navigations) parts.push(`${kind === 'href' ? 'navigate' : kind} ${url}`);
  for (const { url, name, features } of page.opened) {
    parts.push(['engine', url, name, features].filter((v) => v !== undefined).join(' '));
  }
  if (parts.length === 0 && event) parts.push(event.defaultPrevented ? 'nothing' : 'window');
  return parts.join(' + ');
};

test('link clicks: in the window, in the system browser, downloaded or in a new app window', async () => {
  const cases = [
    // label, config, href, attributes, click, outcome
    ['internal', BASE, 'https://app.example/docs', {}, {}, 'window'],
    ['sub-domain', BASE, 'https://docs.app.example/x', {}, {}, 'window'],
    ['relative', BASE, '/docs', {}, {}, 'window'],
    ['external', BASE, 'https://other.example/page', {}, {}, 'browser https://other.example/page'],
    ['external, forced inside', { ...BASE, force_internal_navigation: true }, 'https://other.example/page', {}, {},
      'window'],
    ['external matching the pattern', { ...BASE, internal_url_regex: 'other\\.example' }, 'https://other.example/p',
      {}, {}, 'window'],
    ['own site not matching the pattern', { ...BASE, internal_url_regex: '^https://only\\.example/' },
      'https://app.example/docs', {}, {}, 'browser https://app.example/docs'],
    ['internal new tab', BASE, 'https://app.example/docs', { target: '_blank' }, {}, 'window'],
    ['internal new tab, new windows', { ...BASE, new_window: true }, 'https://app.example/docs',
      { target: '_blank' }, {}, 'engine https://app.example/docs _blank'],
    ['external new tab', BASE, 'https://other.example/page', { target: '_blank' }, {},
      'browser https://other.example/page'],
    ['external new tab, upper case', BASE, 'https://other.example/page', { target: '_BLANK' }, {},
      'browser https://other.example/page'],
    ['external new tab, forced inside', { ...BASE, force_internal_navigation: true }, 'https://other.example/page',
      { target: '_blank' }, {}, 'navigate https://other.example/page'],
    ['external _new', BASE, 'https://other.example/page', { target: '_new' }, {},
      'browser https://other.example/page'],
    ['internal _new, new windows', { ...BASE, new_window: true }, '/docs', { target: '_new' }, {},
      'engine https://app.example/docs _blank'],
    ['archive on another site, new tab', BASE, 'https://other.example/tool.zip', { target: '_blank' }, {},
      'browser https://other.example/tool.zip'],
    ['archive on another site', BASE, 'https://other.example/tool.zip', {}, {},
      'download https://other.example/tool.zip as tool.zip'],
    ['archive in a named frame', BASE, 'https://other.example/tool.zip', { target: 'viewer' }, {},
      'download https://other.example/tool.zip as tool.zip'],
    ['own document', BASE, '/files/report%202024.pdf', {}, {},
      'download https://app.example/files/report%202024.pdf as report 2024.pdf'],
    ['image on another site', BASE, 'https://other.example/photo.jpg', {}, {}, 'window'],
    ['download marker', BASE, 'https://other.example/get?download=1', {}, {},
      'download https://other.example/get?download=1 as get'],
    ['download marker on an image', BASE, 'https://other.example/photo.png?attachment', {}, {}, 'window'],
    ['download attribute', BASE, '/export', { download: 'data.csv' }, {},
      'download https://app.example/export as data.csv'],
    ['empty download attribute', BASE, '/export', { download: '' }, {}, 'window'],
    ['blob with a name', BASE, 'blob:https://app.example/1234', { download: 'a.png' }, {}, 'window'],
    ['blob with an empty name', BASE, 'blob:https://app.example/1234', { download: '' }, {}, 'window'],
    ['blob without the attribute', BASE, 'blob:https://app.example/1234', {}, {},
      'engine download blob:https://app.example/1234 as ""'],
    ['blob in a new tab', BASE, 'blob:https://app.example/1234', { target: '_blank', download: 'a.csv' }, {},
      'engine download blob:https://app.example/1234 as "a.csv"'],
    ['blob in a named frame', BASE, 'blob:https://app.example/1234', { target: 'viewer' }, {}, 'window'],
    ['data with an empty name', BASE, 'data:text/plain,hi', { download: '' }, {}, 'window'],
    ['data without a name', BASE, 'data:text/plain,hi', {}, {}, 'engine download data:text/plain,hi as ""'],
    ['data with a file extension', BASE, 'data:text/plain,notes.zip', {}, {},
      'engine download data:text/plain,notes.zip as ""'],
    ['data without a name, forced inside', { ...BASE, force_internal_navigation: true }, 'data:text/plain,hi', {},
      {}, 'window'],
    ['Ctrl-click own site', BASE, '/docs', {}, { ctrlKey: true }, 'browser https://app.example/docs'],
    ['Ctrl-click archive', BASE, '/setup.exe', {}, { ctrlKey: true }, 'browser https://app.example/setup.exe'],
    ['Ctrl-click named download', BASE, '/export', { download: 'a.csv' }, { ctrlKey: true },
      'download https://app.example/export as a.csv'],
    ['Ctrl-click script link', BASE, 'javascript:void(0)', {}, { ctrlKey: true }, 'window'],
    ['script link', BASE, 'javascript:go()', {}, {}, 'window'],
    ['fragment', BASE, '#section', {}, {}, 'window'],
    ['mail', BASE, 'mailto:team@other.example', {}, {}, 'browser mailto:team@other.example'],
    ['telephone, new tab', BASE, 'tel:+123', { target: '_blank' }, {}, 'browser tel:+123'],
    ['mail, forced inside', { ...BASE, force_internal_navigation: true }, 'mailto:a@b.example', {}, {}, 'window'],
    ['sign-in', BASE, SIGN_IN, {}, {}, `navigate ${SIGN_IN}`],
    ['sign-in, new windows', { ...BASE, new_window: true }, SIGN_IN, { target: '_blank' }, {},
      `navigate ${SIGN_IN}`],
    ['named frame', BASE, 'https://other.example/page', { target: 'viewer' }, {}, 'window'],
    ['_top', BASE, 'https://other.example/page', { target: '_top' }, {}, 'window'],
    ['no address', BASE, null, {}, {}, 'window'],
    ['malformed address', BASE, 'http://[broken', {}, {}, 'window'],
    ['no configuration', undefined, 'https://app.example/docs', {}, {}, 'window'],
  ];
  for (const [label, config, href, attrs, init, expected] of cases) {
    const page = openPage({ config });
    const link = page.link(href, attrs);
    const event = page.click(link, init);
    assert.equal(await outcome(page, event), expected, label);
    assert.deepEqual(page.errors, [], label);
  }
});

test('on a Mac Command opens in the browser and Ctrl is a secondary click', async () => {
  const cases = [
    [{ metaKey: true }, 'browser https://app.example/docs'],
    [{ ctrlKey: true }, 'window'],
  ];
  for (const [init, expected] of cases) {
    const page = openPage({ platform: MAC });
    const event = page.click(page.link('/docs'), init);
    assert.equal(await outcome(page, event), expected, JSON.stringify(init));
  }
});

test('a click that the router takes never reaches the page, except an external _new link', async () => {
  const cases = [
    ['https://other.example/', { target: '_blank' }, []],
    ['https://other.example/', {}, []],
    ['https://other.example/', { target: '_new' }, ['page']],
    ['/docs', { target: '_blank' }, ['page']],
  ];
  for (const [href, attrs, seen] of cases) {
    const page = openPage();
    const heard = [];
    page.document.body.addEventListener('click', () => heard.push('page'));
    page.click(page.link(href, attrs));
    assert.deepEqual(heard, seen, `${href} ${JSON.stringify(attrs)}`);
  }
});

test('an internal new-tab link lets the page route it, and opens an app window only when it does not', async () => {
  const plain = openPage();
  const link = plain.link('/docs', { target: '_blank' });
  plain.click(link);
  assert.equal(link.getAttribute('target'), '_self', 'without new_window the link stays in the window');

  const cases = [
    ['the page prevents the click', true, 'nothing'],
    ['the page lets it go', false, 'engine https://app.example/docs _blank'],
  ];
  for (const [label, prevents, expected] of cases) {
    const page = openPage({ config: { ...BASE, new_window: true } });
    const held = page.link('/docs', { target: '_blank' });
    held.addEventListener('click', (e) => { if (prevents) e.preventDefault(); });
    const event = page.click(held);
    assert.equal(await outcome(page, event), expected, label);
    assert.equal(held.getAttribute('target'), '_self', 'during the click');
    page.clock.advance(0);
    assert.equal(held.getAttribute('target'), '_blank', 'the next task puts the target back');
  }
});

test('a new-tab link without an address is routed by the address that the page gives it', async () => {
  const cases = [
    // config, address set by the page's handler, page prevents, outcome
    [BASE, 'https://other.example/x', true, 'nothing'],
    [BASE, 'https://other.example/x', false, 'browser https://other.example/x'],
    [BASE, '/docs', false, 'window'],
    [{ ...BASE, new_window: true }, '/docs', false, 'engine https://app.example/docs _blank'],
    [{ ...BASE, force_internal_navigation: true }, 'https://other.example/x', false,
      'navigate https://other.example/x'],
    [BASE, SIGN_IN, false, `navigate ${SIGN_IN}`],
    [BASE, null, false, 'window'],
    [BASE, 'ftp://files.example/x', false, 'window'],
  ];
  for (const [config, address, prevents, expected] of cases) {
    const page = openPage({ config });
    const link = page.link(null, { target: '_blank' });
    link.addEventListener('click', (e) => {
      if (address !== null) link.setAttribute('href', address);
      if (prevents) e.preventDefault();
    });
    const event = page.click(link);
    assert.equal(await outcome(page, event), expected, `${address} ${prevents}`);
    page.clock.advance(0);
    assert.equal(link.getAttribute('target'), '_blank');
  }
});

test('a middle click on a web link opens it in the browser', async () => {
  const cases = [
    ['/docs', {}, 1, 'browser https://app.example/docs'],
    ['https://other.example/', {}, 1, 'browser https://other.example/'],
    ['/docs', {}, 2, 'window'],
    ['/export', { download: 'a.csv' }, 1, 'window'],
    ['mailto:a@b.example', {}, 1, 'window'],
    ['#top', {}, 1, 'window'],
  ];
  for (const [href, attrs, button, expected] of cases) {
    const page = openPage();
    const event = page.event('auxclick', { button });
    page.dispatch(page.link(href, attrs), event);
    assert.equal(await outcome(page, event), expected, `${href} ${button}`);
  }
});

test('window.open: popups, app windows, the window itself or the system browser', async () => {
  const NEW = { ...BASE, new_window: true };
  const FORCE = { ...BASE, force_internal_navigation: true };
  const cases = [
    // label, page options, arguments, outcome, returned
    ['no address', {}, [], 'engine about:blank', 'popup'],
    ['empty address', {}, ['  ', 'child'], 'engine about:blank child', 'popup'],
    ['blank with a fragment', {}, ['About:blank#x'], 'engine About:blank#x', 'popup'],
    // Not the blank page: the path is case-sensitive, so it is turned down
    // before the engine builds anything.
    ['not quite blank', {}, ['about:BLANK'], '', 'null'],
    ['fragment', {}, ['#part'], 'navigate https://app.example/home#part', 'self'],
    ['script', {}, ['javascript:void(0)', 'x'], '', 'null'],
    ['script, new windows', { config: NEW }, ['javascript:void(0)', 'x'], 'engine javascript:void(0) x', 'popup'],
    ['script in a sized popup', {}, ['javascript:void(0)', 'x', 'width=300,height=200'],
      'engine javascript:void(0) x width=300,height=200', 'popup'],
    ['script with one side', {}, ['javascript:void(0)', 'x', 'width=300'], '', 'null'],
    ['script in the window itself', {}, ['javascript:void(0)', '_self'], 'engine javascript:void(0) _self', 'popup'],
    ['external', {}, ['https://other.example/'], 'browser https://other.example/', 'null'],
    ['external mail', {}, ['mailto:a@b.example'], 'browser mailto:a@b.example', 'null'],
    ['external, forced inside', { config: FORCE }, ['https://other.example/', '_blank'], '', 'null'],
    ['external, forced inside, new windows', { config: { ...FORCE, new_window: true } },
      ['https://other.example/', '_blank'], 'engine https://other.example/ _blank', 'popup'],
    ['external blob', {}, ['blob:https://app.example/1'], '', 'null'],
    ['internal', {}, ['/docs?a=1'], 'navigate https://app.example/docs?a=1', 'self'],
    ['internal, new windows', { config: NEW }, ['/docs', '_blank'], 'engine https://app.example/docs _blank',
      'popup'],
    ['internal relative to the page path', { url: 'https://app.example/a/b?q=1#f' }, ['c'],
      'navigate https://app.example/a/c', 'self'],
    ['URL object', {}, [new URL('https://other.example/x')], 'browser https://other.example/x', 'null'],
    ['sign-in window name', {}, ['https://id.other.example/start', 'oauth'],
      'navigate https://id.other.example/start', 'self'],
    ['sign-in address', {}, [SIGN_IN, '_blank'], `navigate ${SIGN_IN}`, 'self'],
    ['sign in with Apple', {}, ['https://appleid.apple.com/auth/authorize?x=1', 'AppleAuthentication',
      'width=1,height=1'],
      'engine https://appleid.apple.com/auth/authorize?x=1 AppleAuthentication width=1,height=1', 'popup'],
    ['sign in with Apple, refused', { popups: false, config: NEW }, ['https://appleid.apple.com/auth/authorize', 'x'],
      'navigate https://appleid.apple.com/auth/authorize + engine https://appleid.apple.com/auth/authorize x',
      'self'],
    ['sign in with Apple, unsized', {}, ['https://appleid.apple.com/auth/authorize', 'x'],
      'navigate https://appleid.apple.com/auth/authorize', 'self'],
    ['sized own-site popup on Linux', {}, ['/popup', 'p', 'width=500,height=600'],
      'navigate https://app.example/popup', 'self'],
    ['malformed', {}, ['http://[broken', 'x'], 'engine http://[broken x', 'popup'],
    ['unconvertible', {}, [{ toString() { throw new Error('page code'); } }], null, 'popup'],
    // Platforms that open sign-in popups.
    ['sized own-site popup', { platform: MAC }, ['/popup', 'p', 'width=500,height=600'],
      'engine https://app.example/popup p width=500,height=600', 'popup'],
    ['sized own-site popup, refused', { platform: MAC, popups: false }, ['/popup', 'p', 'width=500,height=9'],
      'navigate https://app.example/popup + engine https://app.example/popup p width=500,height=9', 'self'],
    ['own-site popup with one side', { platform: MAC }, ['/popup', 'p', 'width=500'],
      'navigate https://app.example/popup', 'self'],
    ['sized own-site popup, new windows', { platform: MAC, config: NEW }, ['/popup', 'p', 'width=500'],
      'engine https://app.example/popup p width=500', 'popup'],
    ['sized sign-in popup', { platform: MAC }, [SIGN_IN, 'g', 'width=500,height=600'],
      `engine ${SIGN_IN} g width=500,height=600`, 'popup'],
    ['unsized sign-in popup', { platform: MAC }, [SIGN_IN, 'g'], `navigate ${SIGN_IN}`, 'self'],
    ['sized external popup', { platform: MAC }, ['https://other.example/', 'x', 'width=500'],
      'browser https://other.example/', 'null'],
    ['unsized sign-in popup elsewhere', { platform: 'Win32', config: NEW }, [SIGN_IN, 'oauth'],
      `engine ${SIGN_IN} oauth`, 'popup'],
    ['unsized sign-in popup elsewhere, no new windows', { platform: 'Win32' }, [SIGN_IN, 'oauth'],
      `navigate ${SIGN_IN}`, 'self'],
  ];
  for (const [label, options, args, expected, returned] of cases) {
    const page = openPage(options);
    const result = page.window.open(...args);
    let kind = 'other';
    if (result === page.window) kind = 'self';
    else if (result === null) kind = 'null';
    else if (result?.opener === page.window) kind = 'popup';
    assert.equal(kind, returned, label);
    if (expected === null) {
      assert.equal(page.opened.length, 1, label);
      assert.equal(page.opened[0].url, args[0], 'the call reaches the engine unchanged');
    } else {
      assert.equal(await outcome(page), expected, label);
    }
    assert.equal(page.opened.every((o) => o.self), true, 'the engine function is called on the window');
  }
});

test('window.open is the engine\'s own until the content has loaded', () => {
  const page = openPage({ load: false });
  assert.equal(page.window.open('https://other.example/').opener, page.window);
  page.contentLoaded();
  assert.equal(page.window.open('https://other.example/'), null);
  assert.equal(page.opened.length, 1);
});

test('links that subframes hand up open in the system browser only when external', async () => {
  const message = (url) => ({ type: 'vyre:frame-external-link', url });
  const cases = [
    // label, config, message data, sender, outcome
    ['external', BASE, message('https://other.example/x'), 'child', 'browser https://other.example/x'],
    ['from a nested frame', BASE, message('https://other.example/x'), 'grandchild',
      'browser https://other.example/x'],
    ['mail', BASE, message('mailto:a@b.example'), 'child', 'browser mailto:a@b.example'],
    ['own site', BASE, message('https://app.example/x'), 'child', ''],
    ['own site by pattern', { ...BASE, internal_url_regex: 'other' }, message('https://other.example/x'), 'child',
      ''],
    ['sign-in', BASE, message(SIGN_IN), 'child', ''],
    ['forced inside', { ...BASE, force_internal_navigation: true }, message('https://other.example/x'), 'child',
      ''],
    ['script address', BASE, message('javascript:alert(1)'), 'child', ''],
    ['file address', BASE, message('file:///etc/passwd'), 'child', ''],
    ['relative address', BASE, message('/x'), 'child', ''],
    ['address not a text', BASE, { type: 'vyre:frame-external-link', url: { href: 'https://other.example/' } },
      'child', ''],
    ['other message type', BASE, { type: 'vyre:other', url: 'https://other.example/x' }, 'child', ''],
    ['text message', BASE, 'https://other.example/x', 'child', ''],
    ['from the main window', BASE, message('https://other.example/x'), 'self', ''],
    ['from a removed frame', BASE, message('https://other.example/x'), 'removed', ''],
    ['from no frame of this window', BASE, message('https://other.example/x'), 'stranger', ''],
    ['without a source', BASE, message('https://other.example/x'), 'none', ''],
  ];
  for (const [label, config, data, sender, expected] of cases) {
    const page = openPage({ config });
    const child = createPage({ url: 'https://ads.example/frame', parent: page });
    const grandchild = createPage({ url: 'https://ads.example/inner', parent: child });
    const stranger = createPage({ url: 'https://stranger.example/' });
    const removed = createPage({ url: 'https://ads.example/gone', parent: page });
    removed.detach();
    const sources = {
      child: child.window, grandchild: grandchild.window, self: page.window, removed: removed.window,
      stranger: stranger.window, none: null,
    };
    page.activate();
    page.receiveMessage({ data, source: sources[sender] });
    assert.equal(await outcome(page), expected, label);
    assert.deepEqual(page.errors, [], label);
  }
});

test('a frame\'s links open only on a user\'s click, one per click', async () => {
  const page = openPage();
  const child = createPage({ url: 'https://ads.example/frame', parent: page });
  const post = (url) => page.receiveMessage({ data: { type: 'vyre:frame-external-link', url }, source: child.window });
  for (let i = 0; i < 20; i += 1) post(`https://look-alike.example/${i}`);
  assert.equal(await outcome(page), '', 'without a click');

  page.activate();
  for (let i = 0; i < 20; i += 1) post(`https://look-alike.example/${i}`);
  assert.equal(await outcome(page), 'browser https://look-alike.example/0', 'one click');

  page.clock.advance(500);
  post('https://look-alike.example/still-active');
  page.deactivate();
  page.clock.advance(200);
  page.activate();
  post('https://other.example/next-click');
  assert.equal(await outcome(page), 'browser https://look-alike.example/0 + browser https://other.example/next-click',
    'the next click');
});

test('frame links that arrive before the content has loaded wait for it, unless the page goes away', async () => {
  const cases = [
    ['waits', () => {}, 'browser https://other.example/x'],
    ['frame removed meanwhile', ({ child }) => child.detach(), ''],
    ['page hidden meanwhile', ({ page }) => page.dispatch(page.window, page.event('pagehide', { bubbles: false })),
      ''],
  ];
  for (const [label, meanwhile, expected] of cases) {
    const page = openPage({ load: false });
    const child = createPage({ url: 'https://ads.example/frame', parent: page });
    page.activate();
    page.receiveMessage({ data: { type: 'vyre:frame-external-link', url: 'https://other.example/x' },
      source: child.window });
    assert.equal(await outcome(page), '', `${label}: nothing before the content has loaded`);
    meanwhile({ page, child });
    page.contentLoaded();
    assert.equal(await outcome(page), expected, label);
  }
});

test('download_file gets the page\'s language, user agent and address', async () => {
  const page = openPage({ language: 'de-DE', userAgent: 'TestAgent/1.0' });
  page.click(page.link('https://other.example/tool.zip'));
  await page.settle();
  assert.deepEqual(page.invocations, [{
    cmd: 'download_file',
    args: {
      params: {
        url: 'https://other.example/tool.zip',
        filename: 'tool.zip',
        language: 'de-DE',
        user_agent: 'TestAgent/1.0',
        page_url: 'https://app.example/home',
      },
    },
  }]);
});

test('a download the page may not ask for goes to the engine\'s own download', async () => {
  const cases = [
    ['Command download_file not allowed', true],
    ['download_file not allowed on this origin', true],
    [new Error('Command download_file not allowed'), true],
    ['download_file not allowedness', false],
    ['Command quit_app not allowed', false],
    ['the download folder is not writable', false],
  ];
  for (const [error, engine] of cases) {
    const page = openPage({ native: (cmd) => (cmd === 'download_file' ? Promise.reject(error) : undefined) });
    const anchors = recordAnchors(page);
    page.click(page.link('/files/a.pdf'));
    await page.settle();
    const label = String(error);
    if (engine) {
      assert.deepEqual(anchors, [{ href: 'https://app.example/files/a.pdf', download: 'a.pdf', display: 'none',
        trusted: false, inBody: true }], label);
      assert.equal(page.document.body.querySelectorAll('a').length, 1, 'the hidden link is removed again');
      assert.equal(page.logText('error'), '', label);
    } else {
      assert.deepEqual(anchors, [], label);
      assert.match(page.logText('error'),
        /^\[Vyre\] Failed to download file: a\.pdf .+\n\[Vyre\] Download failed: a\.pdf$/, label);
    }
  }

  const chinese = openPage({ language: 'zh-TW', native: () => Promise.reject(new Error('disk full')) });
  chinese.click(chinese.link('/files/a.pdf'));
  await chinese.settle();
  assert.match(chinese.logText('error'), /\[Vyre\] 下载失败: a\.pdf$/);
});

test('vyreNativeDownloads sends same-origin downloads to the engine', async () => {
  const cases = [
    ['/files/a.pdf', {}, 'engine'],
    ['https://other.example/a.pdf', {}, 'download_file'],
    ['https://other.example/export', { download: 'report.csv' }, 'download_file'],
  ];
  for (const [href, attrs, expected] of cases) {
    const page = openPage({ setup: (win) => { win.vyreNativeDownloads = true; } });
    const anchors = recordAnchors(page);
    page.click(page.link(href, attrs));
    await page.settle();
    assert.deepEqual(page.invocations.map((i) => i.cmd), expected === 'engine' ? [] : ['download_file'], href);
    assert.equal(anchors.length, expected === 'engine' ? 1 : 0, href);
  }
});

test('a refused system-browser open is logged and leaves the page where it is', async () => {
  const page = openPage({ native: () => Promise.reject(new Error('Opening links is not available')) });
  const event = page.click(page.link('https://other.example/'));
  await page.settle();
  assert.equal(event.defaultPrevented, true);
  assert.deepEqual(page.navigations, []);
  assert.match(page.logText('error'),
    /^\[Vyre\] Failed to open URL with opener: https:\/\/other\.example\/ Error: Opening links is not available$/);

  const special = openPage();
  assert.equal(special.window.open('data:text/plain,hi'), null);
  await special.settle();
  assert.deepEqual(special.invocations, []);
  assert.match(special.logText(), /\[Vyre\] Cannot open special URL with shell: data:text\/plain,hi/);
});

test('window.open naming a window the page opened loads there; other names keep the routing', async () => {
  const page = openPage();
  page.window.sideFrame = { note: 'a global of the page, no frame' };
  page.window.open('about:blank', 'helper');
  page.window.open('/docs', 'helper');
  page.window.open('/plain', 'sideFrame');
  assert.equal(await outcome(page),
    'navigate https://app.example/plain + engine about:blank helper + engine /docs helper');
  for (const o of page.opened) o.window.closed = true;
  page.opened.length = 0;
  page.navigations.length = 0;
  page.window.open('/later', 'helper');
  assert.equal(await outcome(page), 'navigate https://app.example/later', 'a closed window is no target');
});
