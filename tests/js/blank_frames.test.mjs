import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { readFileSync } from 'node:fs';

const SOURCE = readFileSync(new URL('../../src/app/extensions/scripts/blank_frames.js', import.meta.url), 'utf8');

// A frame of `href` under the chain of `creators` (nearest first). A creator
// of another origin throws on reading its address, as the engine's does.
// `opener` makes the last creator the opener of a top frame instead.
const frame = (href, creators, { opener = false } = {}) => {
  const context = vm.createContext({ URL });
  let up = null;
  for (const creator of [...creators].reverse()) {
    const w = {};
    if (creator === 'foreign') Object.defineProperty(w, 'location', { get() { throw new Error('SecurityError'); } });
    else w.location = { href: creator };
    w.parent = up ?? w;
    up = w;
  }
  context.window = context;
  context.location = { href };
  if (opener) {
    context.parent = context;
    context.opener = up;
  } else {
    context.parent = up ?? context;
  }
  return context;
};

const ran = (context, allow, block = []) => {
  vm.runInContext(SOURCE, context)(allow, block, 'globalThis.ran = true;');
  return context.ran === true;
};

const ALL = ['http://*/*', 'https://*/*', 'file:///*', 'vyre://*/*'];

describe('a content script that asked for blank frames', () => {
  const cases = [
    // what, frame, creators, allow, block, runs
    ['about:blank under a matching page', 'about:blank', ['https://a.test/app/x'], ['https://a.test/app/*'], [], true],
    ['about:srcdoc under a matching page', 'about:srcdoc', ['https://a.test/'], ['https://a.test/*'], [], true],
    ['about:blank with a fragment', 'about:blank#x', ['https://a.test/'], ['https://a.test/*'], [], true],
    ['a blank frame under a blank frame of a matching page', 'about:blank', ['about:srcdoc', 'https://a.test/'],
      ['https://a.test/*'], [], true],
    ['under a page of another host', 'about:blank', ['https://b.test/'], ['https://a.test/*'], [], false],
    ['under a page of another path', 'about:blank', ['https://a.test/other'], ['https://a.test/app/*'], [], false],
    ['under a page of another scheme', 'about:blank', ['http://a.test/'], ['https://a.test/*'], [], false],
    ['under an excluded page', 'about:blank', ['https://a.test/private/x'], ['https://a.test/*'],
      ['https://a.test/private/*'], false],
    ['under a sub-domain of a *. host', 'about:blank', ['https://x.a.test/'], ['https://*.a.test/*'], [], true],
    ['under a host that only ends like a *. host', 'about:blank', ['https://xa.test/'], ['https://*.a.test/*'], [], false],
    ['under any page of <all_urls>', 'about:blank', ['http://127.0.0.1:8080/'], ALL, [], true],
    ['under a creator of another origin', 'about:blank', ['foreign'], ALL, [], false],
    ['a top blank frame with no creator', 'about:blank', [], ALL, [], false],
    // The normal copy runs in frames with an address; this one never does.
    ['a frame with an address of its own', 'https://a.test/', ['https://a.test/'], ALL, [], false],
    ['a blob frame', 'blob:https://a.test/1234', ['https://a.test/'], ALL, [], false],
    ['a data frame', 'data:text/html,x', ['https://a.test/'], ALL, [], false],
    ['about:blankety', 'about:blankety', ['https://a.test/'], ALL, [], false],
  ];
  for (const [what, href, creators, allow, block, runs] of cases) {
    it(`${runs ? 'runs' : 'does not run'} in ${what}`, () => {
      assert.equal(ran(frame(href, creators), allow, block), runs);
    });
  }

  it('a popup on about:blank goes by its opener', () => {
    assert.equal(ran(frame('about:blank', ['https://a.test/'], { opener: true }), ['https://a.test/*']), true);
    assert.equal(ran(frame('about:blank', ['https://b.test/'], { opener: true }), ['https://a.test/*']), false);
  });

  it('runs the script as global code of the frame', () => {
    const context = frame('about:blank', ['https://a.test/']);
    vm.runInContext(SOURCE, context)(ALL, [], 'var shared = 1; function named() { return shared + 1; }');
    assert.equal(vm.runInContext('named()', context), 2);
  });
});
