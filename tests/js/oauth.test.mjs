import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

const APP = 'https://app.example/';
const signInPage = (options = {}) =>
  createPage({ url: 'https://app.example/home', config: { url: APP }, ...options }).load('every_frame');
const w = signInPage().window;

const hostile = () => [
  undefined, null, 0, 42, true, {}, [], Symbol('x'),
  { toString() { throw new Error('page toString'); } },
  { get href() { throw new Error('page getter'); } },
];

const table = (title, cases, test = (url) => w.matchesAuthUrl(url, APP)) => {
  describe(title, () => {
    for (const [url, expected] of cases) {
      it(`${url} -> ${expected}`, () => assert.equal(test(url), expected));
    }
  });
};

// Hosts of identity providers sign in whatever site asks, on any query.
table('identity-provider hosts', [
  ['https://accounts.google.com/o/oauth2/v2/auth', true],
  ['https://ACCOUNTS.GOOGLE.COM/', true],
  ['https://accounts.google.de/ServiceLogin', true],
  ['https://accounts.google.com.br/', true],
  ['https://accounts.google.co.jp/anything', true],
  ['https://accounts.google.info/', false],
  ['https://accounts.google.evil.test/', false],
  ['https://mail.google.com/', false],
  ['https://login.microsoftonline.com/common/oauth2/v2.0/authorize', true],
  ['https://login.live.com/', true],
  ['https://login.windows.net/tenant', true],
  ['https://login.microsoftonline.com.evil.test/', false],
  ['https://appleid.apple.com/auth/authorize', true],
  ['https://appleid.apple.com/auth', true],
  ['https://appleid.apple.com/authx', false],
  ['https://appleid.apple.com/account/manage', false],
  // The path alone would count only with sign-in parameters: these hold the provider rule.
  ['https://www.facebook.com/dialog/oauth', true],
  ['https://facebook.com/v19.0/dialog/oauth', true],
  ['https://facebook.com/dialog/oauth/confirm', true],
  ['https://facebook.com/a/b/dialog/oauth', false],
  ['https://facebook.com/dialog/oauthx', false],
  ['https://m.facebook.com/dialog/oauth', false],
  ['https://acme.okta.com/', true],
  ['https://acme-corp.onelogin.com/portal', true],
  ['https://www.okta.com/', false],
  ['https://a.b.okta.com/', false],
  ['https://okta.com/', false],
  ['https://elsewhere.test/?next=https://accounts.google.com/', false],
  ['https://elsewhere.test/#https://accounts.google.com/', false],
]);

// On the app's own site, so that only the path decides.
table('sign-in paths', [
  '/oauth', '/oauth2/authorize', '/auth', '/authorize', '/signin', '/sign-in', '/login', '/log-in',
  '/ServiceLogin', '/tenant/login', '/login/', '/a/b/c/auth', '/saml/sso', '/saml2/acs', '/saml/ssoservice',
  '/x/saml2/callback', '/sso/saml', '/sso/oidc', '/sso/start', '/sso/metadata', '/sso/loginpage',
  '/adfs/ls', '/adfs/ls/', '/ADFS/LS',
].map((path) => [`https://app.example${path}`, true]).concat([
  '/', '/settings', '/login-tips', '/blogin', '/loginx', '/authors', '/xsaml/sso', '/saml', '/saml/other',
  '/settings/sso/providers', '/sso', '/adfs/lsx', '/adfs', '/search?q=/login', '/page#/login',
].map((path) => [`https://app.example${path}`, false])));

// Another site's sign-in page counts only when it signs in to this one.
table('sign-in to this site', [
  ['https://sub.app.example/auth', true],
  ['https://id.partner.test/login', false],
  ['https://id.partner.test/login?client_id=abc', true],
  ['https://id.partner.test/login?CLIENT_ID=abc', true],
  ['https://id.partner.test/saml/sso?SAMLRequest=x', true],
  ['https://id.partner.test/adfs/ls?wtrealm=urn:x', true],
  ['https://id.partner.test/login?openid.mode=checkid_setup', true],
  ['https://id.partner.test/login?next=https%3A%2F%2Fapp.example%2Fback', true],
  ['https://id.partner.test/login?next=https%253A%252F%252Fwww.app.example%252F', true],
  ['https://id.partner.test/login?next=https://evil.test/', false],
  ['https://id.partner.test/login?next=ftp://app.example/', false],
  ['https://id.partner.test/login?next=%E0%A4%A', false],
  ['https://id.partner.test/login?next=app.example', false],
  ['https://id.partner.test/help?client_id=abc', false],
  ['https://id.partner.test/login#client_id=abc', false],
]);

describe('the sites a sign-in may return to', () => {
  it('are the base address and the configured address', () => {
    const page = signInPage({ url: 'https://frame.embed.test/x', config: { url: APP } });
    const match = page.window.matchesAuthUrl;
    const base = 'https://frame.embed.test/x';
    assert.equal(match('https://id.partner.test/login?r=https://app.example/', base), true);
    assert.equal(match('https://id.partner.test/login?r=https://frame.embed.test/', base), true);
    assert.equal(match('https://id.partner.test/login?r=https://third.test/', base), false);
    assert.equal(match('https://embed.test/login', base), true);
  });

  it('leave out a configured address that does not parse', () => {
    const page = signInPage({ config: { url: 'not an address' } });
    assert.equal(page.window.matchesAuthUrl('https://app.example/login', 'https://other.test/'), false);
    assert.equal(page.window.matchesAuthUrl('https://other.test/login', 'https://other.test/'), true);
  });
});

describe('matchesAuthUrl', () => {
  it('resolves against the frame address by default', () => {
    const page = signInPage();
    assert.equal(page.window.matchesAuthUrl('/login'), true);
    assert.equal(page.window.matchesAuthUrl('/about'), false);
    assert.equal(page.window.matchesAuthUrl('authors', 'https://app.example/start/'), false);
    assert.equal(page.window.matchesAuthUrl('auth', 'https://app.example/start/'), true);
  });

  it('logs each match, and nothing else', () => {
    const page = signInPage();
    page.window.matchesAuthUrl('https://app.example/about');
    assert.deepEqual(page.logs, []);
    page.window.matchesAuthUrl('/login?x=1');
    assert.deepEqual(page.logs.map((l) => l.text), ['[Vyre] OAuth URL detected: https://app.example/login?x=1']);
  });

  it('gives false for page input that is no address', () => {
    for (const value of [...hostile(), 'http://', 'https://[', '']) {
      assert.equal(w.matchesAuthUrl(value, 'https://app.example/'), false, String(typeof value));
      assert.equal(w.isAuthLink(value), false);
      assert.equal(w.isAuthPopup(value, 'popup'), false);
    }
    for (const base of hostile().filter((v) => v !== undefined)) assert.equal(w.matchesAuthUrl('/login', base), false);
    assert.equal(w.matchesAuthUrl('https://accounts.google.com/', 'no base'), true);
  });
});

describe('isAuthLink', () => {
  it('tests against the frame address', () => {
    const page = signInPage({ url: 'https://id.partner.test/start' });
    assert.equal(page.window.isAuthLink('/login'), true);
    assert.equal(page.window.isAuthLink('https://unrelated.test/login'), false);
    assert.equal(page.window.isAuthLink(new URL('https://accounts.google.com/')), true);
  });
});

describe('isAuthPopup', () => {
  const names = ['AppleAuthentication', 'oauth2', 'oauth', 'google-auth', 'auth-popup', 'signin', 'login'];
  for (const name of names) {
    it(`the window name "${name}" makes any address a sign-in popup`, () => {
      assert.equal(w.isAuthPopup('https://elsewhere.test/', name), true);
      assert.equal(w.isAuthPopup('about:blank', name), true);
      assert.equal(w.isAuthPopup(undefined, name), true);
    });
  }

  for (const name of ['Login', 'LOGIN', ' login', 'signin2', '', undefined, null, 42, {}]) {
    it(`the window name ${JSON.stringify(name) ?? 'undefined'} does not count`, () => {
      assert.equal(w.isAuthPopup('https://elsewhere.test/', name), false);
    });
  }

  it('falls back to the sign-in address test', () => {
    assert.equal(w.isAuthPopup('https://accounts.google.com/o/oauth2/auth', 'popup'), true);
    assert.equal(w.isAuthPopup('/login', undefined), true);
  });
});

describe('oauth as a page script', () => {
  it('leaves assignable properties, installed once per document', () => {
    const page = signInPage();
    const own = () => false;
    page.window.isAuthLink = own;
    page.load('every_frame');
    assert.equal(page.window.isAuthLink, own);
    assert.equal(page.window.isAuthPopup('/login', ''), true);
  });

  it('keeps the link rules it started with when the page replaces them', () => {
    const page = signInPage();
    page.window.getRootDomain = (host) => host;
    assert.equal(page.window.matchesAuthUrl('https://sub.app.example/login'), true);
  });
});
