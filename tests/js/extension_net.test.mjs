import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { extensionWorld, plain } from './support/extension_world.mjs';

// A world whose native side answers with `answer(request)`'s value; every
// request is kept.
const world = ({ permissions = [], contentScript = false, answer = () => null } = {}) => extensionWorld({
  info: { id: 'x', baseUrl: 'webkit-extension://x/', contentScript, manifest: { name: 'X', permissions },
          messages: {}, uiLocale: 'en', uiLanguage: 'en' },
  reply: (request) => JSON.stringify({ ok: true, value: answer(request) }),
});

describe('cookies', () => {
  it('is there for pages with the cookies permission alone', () => {
    assert.equal(typeof world({ permissions: ['cookies'] }).w.browser.cookies, 'object');
    assert.equal(world({ permissions: ['tabs'] }).w.browser.cookies, undefined);
    assert.equal(world({ permissions: ['cookies'], contentScript: true }).w.browser.cookies, undefined);
  });

  it('sends the details as they are, and no details as none', async () => {
    const { w, sent } = world({ permissions: ['cookies'], answer: () => [] });
    await w.browser.cookies.getAll({ domain: 'a.test', firstPartyDomain: null });
    await w.browser.cookies.getAll();
    await w.browser.cookies.remove({ url: 'http://a.test/', name: 'n' });
    assert.deepEqual(sent, [
      { api: 'cookies.getAll', args: { details: { domain: 'a.test', firstPartyDomain: null } } },
      { api: 'cookies.getAll', args: { details: {} } },
      { api: 'cookies.remove', args: { details: { url: 'http://a.test/', name: 'n' } } },
    ]);
  });

  it('answers chrome callbacks, and has no onChanged', async () => {
    const cookie = { name: 'n', value: 'v', storeId: '0' };
    const { w } = world({ permissions: ['cookies'], answer: () => [cookie] });
    const got = await new Promise((resolve) => w.chrome.cookies.getAll({ name: 'n' }, resolve));
    assert.deepEqual(plain(got), [cookie]);
    assert.equal(w.browser.cookies.onChanged, undefined);
  });
});

describe('declarativeNetRequest', () => {
  const rules = [{ id: 1, action: { type: 'block' } }, { id: 2, action: { type: 'allow' } }];

  it('is there with either permission', () => {
    for (const p of ['declarativeNetRequest', 'declarativeNetRequestWithHostAccess'])
      assert.equal(typeof world({ permissions: [p] }).w.browser.declarativeNetRequest, 'object', p);
    assert.equal(world({ permissions: ['cookies'] }).w.browser.declarativeNetRequest, undefined);
  });

  it('picks the rules a filter names, or gives them all', async () => {
    const { w, sent } = world({ permissions: ['declarativeNetRequest'], answer: () => rules });
    const dnr = w.browser.declarativeNetRequest;
    assert.deepEqual(plain(await dnr.getDynamicRules({ ruleIds: [2, 5] })), [rules[1]]);
    assert.deepEqual(plain(await dnr.getSessionRules()), rules);
    assert.deepEqual(sent.map((r) => r.api), ['declarativeNetRequest.getDynamicRules', 'declarativeNetRequest.getSessionRules']);
  });

  it('sends updates as options', async () => {
    const { w, sent } = world({ permissions: ['declarativeNetRequest'] });
    const dnr = w.browser.declarativeNetRequest;
    await dnr.updateDynamicRules({ addRules: rules, removeRuleIds: [3] });
    await dnr.updateEnabledRulesets({ enableRulesetIds: ['a'] });
    await new Promise((resolve) => w.chrome.declarativeNetRequest.updateSessionRules({ removeRuleIds: [1] }, resolve));
    assert.deepEqual(sent, [
      { api: 'declarativeNetRequest.updateDynamicRules', args: { options: { addRules: rules, removeRuleIds: [3] } } },
      { api: 'declarativeNetRequest.updateEnabledRulesets', args: { options: { enableRulesetIds: ['a'] } } },
      { api: 'declarativeNetRequest.updateSessionRules', args: { options: { removeRuleIds: [1] } } },
    ]);
  });
});
