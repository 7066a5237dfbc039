import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, FakeElement } from './support/page.mjs';

const policyPage = (options = {}) => createPage(options).load('every_frame');
const shared = policyPage();
const w = shared.window;

// Page input that is no address at all, including conversions that throw.
const hostile = () => [
  undefined, null, 0, 42, true, {}, [], Symbol('x'), () => 'https://app.example/',
  { toString() { throw new Error('page toString'); } },
  { get href() { throw new Error('page getter'); } },
];

describe('normalizePopupUrl', () => {
  const url = new URL('https://app.example/x');
  const cases = [
    [undefined, 'about:blank'],
    ['', 'about:blank'],
    ['  \t\n ', 'about:blank'],
    ['https://app.example/', 'https://app.example/'],
    [' /relative ', ' /relative '],
    ['about:blank', 'about:blank'],
    [null, null],
    [url, url],
  ];
  for (const [input, expected] of cases) {
    it(`${String(input)} -> ${String(expected)}`, () => {
      assert.equal(w.normalizePopupUrl(input), expected);
    });
  }
});

describe('requestsPopupWindow', () => {
  const cases = [
    // name, features, expected
    ['', 'width=500,height=600', true],
    [undefined, 'width = 500', true],
    ['x', 'height =\t300', true],
    ['x', 'width=400 height=300', true],
    ['x', 'innerWidth=300', true],
    ['x', 'innerheight=1', true],
    ['x', 'WIDTH=300px', true],
    ['x', 'width=0.5', true],
    ['_blank', 'width=500', true],
    ['x', 'width=500,noopener', false],
    ['x', 'width=500,noreferrer', false],
    ['x', 'width=500,noopener=0', true],
    ['x', 'width=500,noopener=no', true],
    ['x', 'width=500,NOOPENER=yes', false],
    ['x', 'width=500,popup=0', false],
    ['x', 'width=500,popup=false', false],
    ['x', 'popup', true],
    ['x', 'popup=1', true],
    ['x', 'popup=yes', true],
    ['x', 'POPUP=NO', false],
    ['x', 'popup=1,popup=0', false],
    ['x', 'width=0 width=400', true],
    ['x', 'width=400,width=0', false],
    ['x', 'width=400=500', true],
    ['_top', 'width=500', false],
    ['_SELF', 'width=500', false],
    ['_Parent', 'popup', false],
    ['x', 'height=0', false],
    ['x', 'width=-5', false],
    ['x', 'width=abc', false],
    ['x', 'width', false],
    ['x', 'scrollbars=yes,resizable=yes', false],
    ['x', '', false],
    ['x', ' , ,, ', false],
  ];
  for (const [name, features, expected] of cases) {
    it(`(${String(name)}, "${features}") -> ${expected}`, () => {
      assert.equal(w.requestsPopupWindow(name, features), expected);
    });
  }

  it('gives false for features that are no text, and takes any name', () => {
    for (const value of hostile()) assert.equal(w.requestsPopupWindow('', value), false);
    for (const value of hostile()) assert.equal(w.requestsPopupWindow(value, 'width=100'), true);
  });
});

describe('refusesNewWindow', () => {
  // With new_window off the program opens a window only at a size the page
  // gives on both sides, or for the blank page; the engine reads the sizes.
  const page = policyPage({ url: 'https://app.example/home', config: { url: 'https://app.example/' } });
  const cases = [
    // address, name, features, refused
    ['/x', 'x', 'width=300', true],
    ['/x', 'x', 'width=300,height=200', false],
    ['/x', 'x', 'innerWidth=300 innerHeight=200', false],
    ['/x', 'x', 'width = = 300 , height==200', false],
    ['/x', 'x', 'width=300px,height=2.5', false],
    ['/x', 'x', 'width,height', false],
    ['/x', 'x', 'width=yes,height=TRUE', false],
    ['/x', 'x', 'width=300,height=0', true],
    ['/x', 'x', 'width=300,height=-2', true],
    ['/x', 'x', 'width=300,height=.5', true],
    ['/x', 'x', 'width=300,height=200,innerheight=0', true],
    ['/x', 'x', 'width=300 200', true],
    ['/x', 'x', 'popup', true],
    ['/x', 'x', '', true],
    ['/x', undefined, undefined, true],
    [undefined, undefined, undefined, false],
    ['', 'x', '', false],
    ['about:blank', 'x', 'width=1', false],
    ['About:blank?q#f', 'x', undefined, false],
    ['about:BLANK', 'x', undefined, true],
    ['about:srcdoc', 'x', undefined, true],
    ['javascript:void(0)', 'x', undefined, true],
    ['/x', '_self', undefined, false],
    ['/x', '_TOP', undefined, false],
    ['/x', '_parent', undefined, false],
    ['/x', '_blank', undefined, true],
    // Neither text nor left out: the engine converts and decides.
    ['/x', null, undefined, false],
    ['/x', 'x', 300, false],
    ['http://[broken', 'x', undefined, false],
    [42, 'x', undefined, false],
  ];
  for (const [url, name, features, refused] of cases) {
    it(`(${String(url)}, ${String(name)}, ${String(features)}) -> ${refused}`, () => {
      assert.equal(page.window.refusesNewWindow(url, name, features), refused);
    });
  }

  it('refuses nothing when pages may open new windows', () => {
    const open = policyPage({ url: 'https://app.example/home', config: { url: 'https://app.example/', new_window: true } });
    for (const [url, name, features] of cases) assert.equal(open.window.refusesNewWindow(url, name, features), false);
  });
});

describe('opensSignInPopups', () => {
  const cases = [
    [{ platform: 'Linux x86_64' }, false],
    [{ platform: 'LINUX armv7l' }, false],
    [{ platform: 'MacIntel' }, true],
    [{ platform: 'Win32' }, true],
    [{ platform: 'MacIntel', userAgentData: { platform: 'Linux' } }, false],
    [{ platform: 'Linux x86_64', userAgentData: { platform: 'macOS' } }, true],
    [{ platform: 'Linux x86_64', userAgentData: { platform: '' } }, false],
    [{ platform: '', userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' }, false],
    [{ platform: '', userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)' }, true],
  ];
  for (const [navigator, expected] of cases) {
    it(`${JSON.stringify(navigator)} -> ${expected}`, () => {
      assert.equal(policyPage(navigator).window.opensSignInPopups(), expected);
    });
  }

  it('holds where there is no navigator', () => {
    const page = policyPage({ setup: (win) => { win.navigator = undefined; } });
    assert.equal(page.window.opensSignInPopups(), true);
  });

  it('holds where reading the navigator throws', () => {
    const page = policyPage({
      setup: (win) => {
        Object.defineProperty(win, 'navigator', { get() { throw new Error('no navigator'); } });
      },
    });
    assert.equal(page.window.opensSignInPopups(), true);
  });
});

describe('getRootDomain', () => {
  const cases = [
    ['www.example.com', 'example.com'],
    ['EXAMPLE.com', 'example.com'],
    ['a.b.c.example.com', 'example.com'],
    ['example.fr', 'example.fr'],
    ['a.b.example.co.uk', 'example.co.uk'],
    ['example.co.uk', 'example.co.uk'],
    ['co.uk', 'co.uk'],
    ['shop.example.com.au', 'example.com.au'],
    ['news.example.co.jp', 'example.co.jp'],
    ['www.example.com.cn', 'example.com.cn'],
    ['docs.user.github.io', 'user.github.io'],
    ['user.gitlab.io', 'user.gitlab.io'],
    ['preview.site.pages.dev', 'site.pages.dev'],
    ['github.io', 'github.io'],
    ['example.uk', 'example.uk'],
    ['localhost', 'localhost'],
    ['LOCALHOST', 'localhost'],
    // An address literal names one host, its own site.
    ['192.168.1.20', '192.168.1.20'],
    ['127.5.0.1', '127.5.0.1'],
    ['10.0.0.1.', '10.0.0.1'],
    ['[2001:db8::1]', '[2001:db8::1]'],
    ['[::ffff:7f00:1]', '[::ffff:7f00:1]'],
    ['example.com.', 'example.com'],
    ['a..example.com', 'example.com'],
    ['[::1]', '[::1]'],
    ['', ''],
    ['...', ''],
  ];
  for (const [host, expected] of cases) {
    it(`"${host}" -> "${expected}"`, () => assert.equal(w.getRootDomain(host), expected));
  }

  it('gives the empty text for a host that is no text', () => {
    for (const value of hostile()) assert.equal(w.getRootDomain(value), '');
  });
});

describe('internal-address test without a pattern', () => {
  const isInternal = w.createInternalUrlMatcher('');
  const base = 'https://app.example.com/home';
  const cases = [
    ['https://app.example.com/other', base, true],
    ['http://app.example.com:8080/', base, true],
    ['https://cdn.example.com/x.js', base, true],
    ['https://example.com/', base, true],
    ['https://a.shop.example.co.uk/', 'https://b.example.co.uk/', true],
    ['https://other.co.uk/', 'https://example.co.uk/', false],
    ['https://example.de/', 'https://example.com/', false],
    ['https://alice.github.io/', 'https://bob.github.io/', false],
    ['https://elsewhere.org/', base, false],
    ['http://10.9.0.1/', 'http://192.168.0.1/', false],
    ['http://127.5.0.1/', 'http://127.0.0.1/', false],
    ['http://127.0.0.1:8080/', 'http://127.0.0.1/', true],
    ['http://127.1/', 'http://127.0.0.1/', true],
    ['http://[2001:db8::2]/', 'http://[2001:db8::1]/', false],
    ['http://[2001:DB8::1]:8080/', 'http://[2001:db8::1]/', true],
    ['http://1.0.0.127.in-addr.arpa/', 'http://127.0.0.1/', false],
    ['/relative/path', base, true],
    ['mailto:someone@example.com', base, false],
    ['tel:+100', base, false],
    ['mailto:a@b.c', 'mailto:x@y.z', false],
    ['file:///tmp/a', 'file:///tmp/b', false],
    ['https://app.example.com/', 'not an address', false],
    ['http://', base, false],
    ['https://app.example.com/', undefined, false],
    [new URL('https://www.example.com/'), new URL(base), true],
  ];
  for (const [url, baseUrl, expected] of cases) {
    it(`${String(url)} against ${String(baseUrl)} -> ${expected}`, () => {
      assert.equal(isInternal(url, baseUrl), expected);
    });
  }

  it('takes any pattern that is no text as no pattern', () => {
    for (const pattern of [undefined, null, 0, {}, /example/]) {
      const test = w.createInternalUrlMatcher(pattern);
      assert.equal(test('https://cdn.example.com/', base), true);
      assert.equal(test('https://elsewhere.org/', base), false);
    }
  });

  it('gives the negative answer for any address that is no text', () => {
    for (const value of hostile()) {
      assert.equal(isInternal(value, base), false);
      assert.equal(isInternal('https://app.example.com/', value), false);
    }
  });
});

describe('internal-address test with a pattern', () => {
  const cases = [
    // pattern, address, expected
    ['example\\.com', 'https://cdn.example.com/x', true],
    ['example\\.com', 'https://tracker.test/?from=example.com', true],
    ['example\\.com', 'https://app.example.org/', false],
    ['/docs/', 'https://anywhere.test/docs/page', true],
    ['/docs/', 'https://app.example.com/blog/', false],
    ['^https://(www\\.)?partner\\.test/', 'https://www.partner.test/a', true],
    ['^https://(www\\.)?partner\\.test/', 'https://evil.test/?https://partner.test/', false],
    ['EXAMPLE', 'https://example.com/', false],
    ['^mailto:', 'mailto:team@example.com', true],
  ];
  for (const [pattern, url, expected] of cases) {
    it(`/${pattern}/ on ${url} -> ${expected}`, () => {
      const test = w.createInternalUrlMatcher(pattern);
      // The base plays no part once a pattern is given.
      assert.equal(test(url, 'https://app.example.com/'), expected);
      assert.equal(test(url, undefined), expected);
    });
  }

  it('does not count the base site as internal when the pattern misses it', () => {
    const test = w.createInternalUrlMatcher('partner\\.test');
    assert.equal(test('https://app.example.com/page', 'https://app.example.com/'), false);
  });

  it('reports an invalid pattern once per matcher and then compares sites', () => {
    const page = policyPage();
    const test = page.window.createInternalUrlMatcher('(unclosed');
    assert.equal(test('https://cdn.example.com/', 'https://app.example.com/'), true);
    assert.equal(test('https://elsewhere.org/', 'https://app.example.com/'), false);
    const warnings = page.logs.filter((l) => l.text.startsWith('[Vyre] Invalid internal_url_regex pattern:'));
    assert.equal(warnings.length, 1);
    assert.match(warnings[0].text, /SyntaxError/);
  });

  it('gives the negative answer for any address that is no text', () => {
    const test = w.createInternalUrlMatcher('.*');
    for (const value of hostile()) assert.equal(test(value, 'https://app.example.com/'), false);
  });
});

describe('handleProtocolLinkClick', () => {
  // A page with the listener installed as the main page script and the
  // subframe bridge install it: on the window, bubble phase.
  const clickPage = ({ config = { url: 'https://app.example/' }, opener, setup } = {}) => {
    const page = policyPage({ url: 'https://app.example/page', config, setup });
    page.external = [];
    const open = opener || ((url) => { page.external.push(url); });
    page.window.addEventListener('click', (event) => page.window.handleProtocolLinkClick(event, open));
    return page;
  };

  const cases = [
    // description, link attributes (null: no link), config, expected address handed out
    ['a mail link', { href: 'mailto:someone@example.com' }, undefined, 'mailto:someone@example.com'],
    ['a telephone link', { href: 'tel:+441234' }, undefined, 'tel:+441234'],
    ['a mail link in capitals', { href: 'MAILTO:Someone@Example.com' }, undefined, 'mailto:Someone@Example.com'],
    ['target _blank', { href: 'mailto:a@b.test', target: '_blank' }, undefined, 'mailto:a@b.test'],
    ['target _new', { href: 'mailto:a@b.test', target: '_new' }, undefined, 'mailto:a@b.test'],
    ['target _SELF', { href: 'mailto:a@b.test', target: '_SELF' }, undefined, 'mailto:a@b.test'],
    ['an empty target', { href: 'tel:1', target: '' }, undefined, 'tel:1'],
    ['a named frame target', { href: 'mailto:a@b.test', target: 'sidebar' }, undefined, null],
    ['target _top', { href: 'mailto:a@b.test', target: '_top' }, undefined, null],
    ['a download link', { href: 'mailto:a@b.test', download: '' }, undefined, null],
    ['a web link', { href: 'https://elsewhere.test/' }, undefined, null],
    ['a script link', { href: 'javascript:void(0)' }, undefined, null],
    ['a link without an address', {}, undefined, null],
    ['no link at all', null, undefined, null],
    ['forced internal navigation', { href: 'mailto:a@b.test' },
      { url: 'https://app.example/', force_internal_navigation: true }, null],
    ['a pattern that claims mail links', { href: 'mailto:a@b.test' },
      { url: 'https://app.example/', internal_url_regex: '^mailto:' }, null],
    ['a pattern that misses', { href: 'mailto:a@b.test' },
      { url: 'https://app.example/', internal_url_regex: '^https://app\\.example/' }, 'mailto:a@b.test'],
    ['an invalid pattern', { href: 'mailto:a@b.test' },
      { url: 'https://app.example/', internal_url_regex: '[' }, 'mailto:a@b.test'],
    ['no configuration', { href: 'tel:5' }, null, 'tel:5'],
  ];
  for (const [description, attrs, config, expected] of cases) {
    it(`${description} -> ${expected ?? 'left to the page'}`, () => {
      const page = clickPage({ config: config === undefined ? { url: 'https://app.example/' } : config });
      const target = attrs === null ? page.element('span') : page.link(null, attrs);
      const event = page.click(target);
      assert.deepEqual(page.external, expected === null ? [] : [expected]);
      assert.equal(event.defaultPrevented, expected !== null);
      assert.deepEqual(page.errors, []);
    });
  }

  it('takes clicks on what lies inside the link', () => {
    const page = clickPage();
    const link = page.link('mailto:a@b.test');
    const inner = page.element('b', {}, page.element('span', {}, link));
    page.click(inner);
    page.click(page.text('write to us', link));
    assert.deepEqual(page.external, ['mailto:a@b.test', 'mailto:a@b.test']);
  });

  it('reports an invalid configured pattern once, however many clicks', () => {
    const page = clickPage({ config: { url: 'https://app.example/', internal_url_regex: '[' } });
    const link = page.link('mailto:a@b.test');
    page.click(link);
    page.click(link);
    assert.equal(page.external.length, 2);
    assert.equal(page.logs.filter((l) => l.text.startsWith('[Vyre] Invalid internal_url_regex pattern:')).length, 1);
  });

  it('leaves a click that the page prevented to the page', () => {
    const page = clickPage();
    const link = page.link('mailto:a@b.test');
    link.addEventListener('click', (event) => event.preventDefault());
    page.click(link);
    assert.deepEqual(page.external, []);
  });

  it('resolves a link whose href is not a text (an SVG link) from its attribute', () => {
    const page = clickPage();
    const link = new FakeElement(page, 'a');
    link.setAttribute('href', 'mailto:svg@b.test');
    link.href = { baseVal: 'mailto:svg@b.test' };
    page.document.body.appendChild(link);
    page.click(link);
    assert.deepEqual(page.external, ['mailto:svg@b.test']);
  });

  it('reports a refused or throwing opener without raising into the page', async () => {
    for (const opener of [() => Promise.reject(new Error('refused')), () => { throw new Error('broken'); }]) {
      const page = clickPage({ opener });
      const event = page.click(page.link('mailto:a@b.test'));
      await page.settle();
      assert.equal(event.defaultPrevented, true);
      assert.deepEqual(page.errors, []);
      assert.match(page.logText('error'), /^\[Vyre\] /);
    }
  });

  it('leaves the click alone when there is nobody to hand the address to', () => {
    const page = policyPage();
    page.window.addEventListener('click', (event) => page.window.handleProtocolLinkClick(event, undefined));
    const event = page.click(page.link('mailto:a@b.test'));
    assert.equal(event.defaultPrevented, false);
    assert.deepEqual(page.errors, []);
  });

  it('survives events that are not clicks on elements', () => {
    const seen = [];
    for (const event of [undefined, null, {}, { target: null }, { target: {} }, { target: { closest: () => { throw new Error('x'); } } }]) {
      assert.doesNotThrow(() => w.handleProtocolLinkClick(event, (url) => seen.push(url)));
    }
    assert.deepEqual(seen, []);
  });
});

describe('link_policy as a page script', () => {
  it('installs its globals once per document', () => {
    const page = policyPage();
    const own = () => true;
    page.window.getRootDomain = own;
    page.load('every_frame');
    assert.equal(page.window.getRootDomain, own);
  });

  // A frame that never judges a link must not pay for the rules.
  it('asks for the frame rules only when a set of rules is first used', () => {
    const top = createPage({ url: 'https://app.example/', config: { url: 'https://app.example/' } });
    let reads = 0;
    const setup = (win) => {
      const made = Object.getOwnPropertyDescriptor(win, '__VYRE_FRAME_RULES__').get;
      Object.defineProperty(win, '__VYRE_FRAME_RULES__', { get: () => { reads += 1; return made(); }, configurable: true });
    };
    const frame = createPage({ url: 'https://embed.test/', parent: top, config: { url: 'https://app.example/' }, setup });
    frame.load('every_frame');
    assert.equal(reads, 0);
    assert.equal(frame.window.getRootDomain('a.b.co.uk'), 'b.co.uk');
    assert.equal(frame.window.requestsPopupWindow('x', 'width=400'), true);
    assert.equal(reads, 1);
    frame.window.isAuthLink('https://accounts.google.com/o/oauth2/auth');
    frame.click(frame.link('https://elsewhere.test/'));
    frame.click(frame.link('https://elsewhere.test/other'));
    assert.equal(reads, 3);
  });

  it('loads without the native handle and calls nothing native', () => {
    const page = policyPage({ url: 'https://app.example/' });
    assert.equal(page.window.__VYRE_NATIVE__, undefined);
    assert.deepEqual(page.logs, []);
    for (const name of ['normalizePopupUrl', 'requestsPopupWindow', 'refusesNewWindow', 'namesFrameBelow',
      'opensSignInPopups', 'getRootDomain',
      'createInternalUrlMatcher', 'handleProtocolLinkClick']) {
      assert.equal(typeof page.window[name], 'function', name);
    }
  });
});
