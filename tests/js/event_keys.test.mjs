// The main page script's keys, zoom, clipboard and window commands.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

const MAC = 'MacIntel';

// A loaded page of an app window; `native` answers commands (default: every
// command succeeds with `answers[cmd]`).
const openPage = ({ config = { url: 'https://app.example/' }, answers = {}, native, load = true, ...rest } = {}) => {
  const page = createPage({
    url: 'https://app.example/home',
    config,
    native: native ?? ((cmd) => answers[cmd]),
    ...rest,
  });
  page.load('every_frame', 'event');
  if (load) page.contentLoaded();
  return page;
};

const commands = (page) => page.invocations.map(({ cmd, args }) => ({ cmd, args }));
const zoomsSent = (page) => page.invocations.filter((i) => i.cmd === 'set_zoom').map((i) => i.args.percent);
const stored = (page) => page.window.localStorage.getItem('htmlZoom');

test('zoom steps by 10 within 30 to 200 and remembers the result under htmlZoom', () => {
  const cases = [
    // stored before, call, percent sent and stored
    [null, 'zoomIn', 110],
    [null, 'zoomOut', 90],
    ['195%', 'zoomIn', 200],
    ['200%', 'zoomIn', 200],
    ['35%', 'zoomOut', 30],
    ['30%', 'zoomOut', 30],
    ['120%', 'zoomOut', 110],
    // A zoom outside the range (set through setZoom) is brought into it
    // before the step, so every press shows a change.
    ['20%', 'zoomOut', 30],
    ['20%', 'zoomIn', 40],
    ['250%', 'zoomIn', 200],
    ['250%', 'zoomOut', 190],
    // Unreadable stored values count as 100 %.
    ['', 'zoomIn', 110],
    ['abc', 'zoomIn', 110],
    ['Infinity%', 'zoomOut', 90],
    ['150', 'zoomIn', 160],
  ];
  for (const [before, call, expected] of cases) {
    const page = openPage({ config: {} });
    if (before !== null) page.window.localStorage.setItem('htmlZoom', before);
    page.invocations.length = 0;
    page.window[call]();
    assert.deepEqual(zoomsSent(page), [expected], `${before} ${call}`);
    assert.equal(stored(page), `${expected}%`, `${before} ${call}`);
  }
});

test('setZoom takes the leading number of its argument and does not clamp', () => {
  const cases = [
    ['100%', 100],
    ['125%', 125],
    [150, 150],
    ['12.5%', 12.5],
    ['  80 %', 80],
    ['250%', 250],
    ['no number', 100],
    ['%50', 100],
    [undefined, 100],
    [null, 100],
    [{ toString() { throw new Error('page code'); } }, 100],
  ];
  for (const [zoom, expected] of cases) {
    const page = openPage({ config: {} });
    page.invocations.length = 0;
    page.window.setZoom(zoom);
    assert.deepEqual(zoomsSent(page), [expected], typeof zoom === 'object' && zoom ? 'object' : String(zoom));
    assert.equal(stored(page), `${expected}%`);
  }
});

test('the page zoom is applied once the content has loaded: the stored one, else a configured one', () => {
  const cases = [
    // stored, configured zoom, percents sent
    ['150%', 120, [150]],
    [null, 120, [120]],
    [null, 100, []],
    [null, 0, []],
    [null, undefined, []],
  ];
  for (const [before, zoom, expected] of cases) {
    const page = openPage({ config: zoom === undefined ? {} : { zoom }, load: false });
    if (before !== null) page.window.localStorage.setItem('htmlZoom', before);
    assert.deepEqual(zoomsSent(page), [], 'nothing before the content has loaded');
    page.contentLoaded();
    assert.deepEqual(zoomsSent(page), expected, `${before} ${zoom}`);
  }
});

test('zoom survives a refusing bridge and storage that throws', async () => {
  const page = openPage({
    config: {},
    native: () => Promise.reject(new Error('refused')),
    setup: (win) => {
      Object.defineProperty(win, 'localStorage', { get() { throw new Error('SecurityError'); } });
    },
  });
  page.window.zoomIn();
  await page.settle();
  assert.deepEqual(zoomsSent(page), [110]);
  assert.deepEqual(page.errors, []);
});

test('page keys on Linux: Ctrl with the key, not after the page prevented it', () => {
  const cases = [
    // key init, the command it sends (or a scroll)
    [{ key: '[', ctrlKey: true }, { cmd: 'webview_navigate', args: { action: 'back' } }],
    [{ key: ']', ctrlKey: true }, { cmd: 'webview_navigate', args: { action: 'forward' } }],
    [{ key: 'r', ctrlKey: true }, { cmd: 'webview_navigate', args: { action: 'reload' } }],
    [{ key: '-', ctrlKey: true }, { cmd: 'set_zoom', args: { percent: 90 } }],
    [{ key: '=', ctrlKey: true }, { cmd: 'set_zoom', args: { percent: 110 } }],
    [{ key: '+', ctrlKey: true, shiftKey: true }, { cmd: 'set_zoom', args: { percent: 110 } }],
    [{ key: '0', ctrlKey: true }, { cmd: 'set_zoom', args: { percent: 100 } }],
    [{ key: 'ArrowUp', ctrlKey: true }, { scroll: { kind: 'to', x: 0, y: 0 } }],
    [{ key: 'ArrowDown', ctrlKey: true }, { scroll: { kind: 'to', x: 0, y: 4321 } }],
    // Left to the page.
    [{ key: 'r' }, null],
    [{ key: 'R', ctrlKey: true }, null],
    [{ key: 'r', ctrlKey: true, altKey: true }, null],
    [{ key: 'r', ctrlKey: true, metaKey: true }, null],
    [{ key: '[', ctrlKey: true, shiftKey: true }, null],
    [{ key: 'x', ctrlKey: true }, null],
    [{ key: '[', ctrlKey: true, pagePrevents: true }, null],
  ];
  for (const [init, expected] of cases) {
    const page = openPage();
    page.document.body.scrollHeight = 4321;
    const { pagePrevents, ...keyInit } = init;
    if (pagePrevents) page.document.body.addEventListener('keydown', (e) => e.preventDefault());
    page.invocations.length = 0;
    const event = page.key('keydown', keyInit);
    const label = JSON.stringify(init);
    if (expected === null) {
      assert.deepEqual(commands(page), [], label);
      assert.deepEqual(page.scrolls, [], label);
      assert.equal(event.defaultPrevented, !!pagePrevents, label);
    } else {
      assert.equal(event.defaultPrevented, true, label);
      if (expected.scroll) assert.deepEqual(page.scrolls, [expected.scroll], label);
      else assert.deepEqual(commands(page), [expected], label);
    }
  }
});

test('scroll and history keys stay with a focused editable element', () => {
  for (const key of ['ArrowUp', 'ArrowDown', '[', ']']) {
    const page = openPage();
    page.element('textarea').focus();
    page.invocations.length = 0;
    const event = page.key('keydown', { key, ctrlKey: true });
    assert.equal(event.defaultPrevented, false, key);
    assert.deepEqual(commands(page), [], key);
    assert.deepEqual(page.scrolls, [], key);
  }
  const page = openPage();
  page.element('input').focus();
  page.invocations.length = 0;
  page.key('keydown', { key: '=', ctrlKey: true });
  assert.deepEqual(zoomsSent(page), [110], 'zoom keys still work in a text field');
});

test('on a Mac only Command with the up and down arrows scrolls; the rest comes from the menu', () => {
  const cases = [
    [{ key: 'ArrowDown', metaKey: true }, [{ kind: 'to', x: 0, y: 900 }]],
    [{ key: 'ArrowUp', metaKey: true }, [{ kind: 'to', x: 0, y: 0 }]],
    [{ key: 'ArrowDown', metaKey: true, shiftKey: true }, []],
    [{ key: 'ArrowDown', metaKey: true, ctrlKey: true }, []],
    [{ key: 'ArrowDown', metaKey: true, inTextField: true }, []],
  ];
  for (const [{ inTextField, ...init }, scrolls] of cases) {
    const page = openPage({ platform: MAC });
    page.document.body.scrollHeight = 900;
    if (inTextField) page.element('input').focus();
    page.key('keydown', init);
    assert.deepEqual(page.scrolls, scrolls, JSON.stringify(init));
  }
  const page = openPage({ platform: MAC });
  page.invocations.length = 0;
  for (const key of ['[', 'r', '=', 'w', 'q']) {
    page.key('keydown', { key, ctrlKey: true });
    page.key('keydown', { key, metaKey: true });
  }
  page.key('keydown', { key: 'F11' });
  assert.deepEqual(commands(page), []);
});

test('window keys on Linux: Ctrl alone, Ctrl+Shift (not in popups) and Alt alone', async () => {
  const cases = [
    [{ key: 'w', ctrlKey: true }, {}, [{ cmd: 'plugin:window|close', args: { label: 'vyre' } }]],
    [{ key: 'W', ctrlKey: true }, {}, [{ cmd: 'plugin:window|close', args: { label: 'vyre' } }]],
    [{ key: 'q', ctrlKey: true }, {}, [{ cmd: 'quit_app', args: {} }]],
    [{ key: 'H', ctrlKey: true, shiftKey: true }, {}, [{ cmd: 'webview_navigate', args: { action: 'home' } }]],
    [{ key: 'H', ctrlKey: true, shiftKey: true }, { page_popup: true }, []],
    [{ key: 'ArrowLeft', altKey: true }, {}, [{ cmd: 'webview_navigate', args: { action: 'back' } }]],
    [{ key: 'ArrowRight', altKey: true }, {}, [{ cmd: 'webview_navigate', args: { action: 'forward' } }]],
    [{ key: 'ArrowLeft', altKey: true, shiftKey: true }, {}, []],
    [{ key: 'q', ctrlKey: true, repeat: true }, {}, []],
    [{ key: 'q', ctrlKey: true, altKey: true }, {}, []],
    [{ key: 'h', ctrlKey: true }, {}, []],
  ];
  for (const [init, config, expected] of cases) {
    const page = openPage({ config: { url: 'https://app.example/', ...config } });
    page.invocations.length = 0;
    const event = page.key('keydown', init);
    await page.settle();
    assert.deepEqual(commands(page), expected, JSON.stringify(init));
    assert.equal(event.defaultPrevented, expected.length > 0, JSON.stringify(init));
  }

  const prevented = openPage();
  prevented.window.addEventListener('keydown', (e) => e.preventDefault(), true);
  prevented.invocations.length = 0;
  prevented.key('keydown', { key: 'q', ctrlKey: true });
  assert.deepEqual(commands(prevented), [], 'a key the page prevented stays with the page');
});

test('Ctrl+L copies the page address, through a selection when the clipboard writer refuses', async () => {
  const written = [];
  const page = openPage({
    setup: (win) => {
      win.navigator.clipboard = { writeText: async (text) => { written.push(text); } };
    },
  });
  page.key('keydown', { key: 'l', ctrlKey: true });
  await page.settle();
  assert.deepEqual(written, ['https://app.example/home']);
  assert.deepEqual(page.commands, []);

  const refusing = openPage({
    setup: (win) => {
      win.navigator.clipboard = { writeText: () => Promise.reject(new Error('NotAllowedError')) };
    },
  });
  let copied = null;
  refusing.document.execCommand = (name) => {
    const area = refusing.document.body.querySelector('textarea');
    copied = { name, value: area && area.value, readonly: area && area.hasAttribute('readonly') };
    return true;
  };
  refusing.key('keydown', { key: 'l', ctrlKey: true });
  await refusing.settle();
  assert.deepEqual(copied, { name: 'copy', value: 'https://app.example/home', readonly: true });
  assert.equal(refusing.document.body.querySelector('textarea'), null, 'the text area is removed again');
});

test('Ctrl+Shift+L asks for an address and opens it in the window', () => {
  const cases = [
    ['en-US', 'docs.example.com:8443/guide', 'Enter an http:// or https:// URL to open in this window:',
      'https://docs.example.com:8443/guide'],
    ['zh-CN', 'https://mail.example/verify', '输入要打开的网址（支持 http:// 或 https:// 链接）：',
      'https://mail.example/verify'],
    ['en-US', 'not a url', 'Enter an http:// or https:// URL to open in this window:', null],
    ['en-US', null, 'Enter an http:// or https:// URL to open in this window:', null],
  ];
  for (const [language, answer, message, opened] of cases) {
    const asked = [];
    const page = openPage({
      language,
      setup: (win) => {
        win.prompt = (text, value) => {
          asked.push([text, value]);
          return answer;
        };
      },
    });
    page.key('keydown', { key: 'L', ctrlKey: true, shiftKey: true });
    assert.deepEqual(asked, [[message, '']]);
    assert.deepEqual(page.navigations, opened ? [{ kind: 'href', url: opened }] : []);
  }
});

test('navigation falls back to the page when the native side is missing or refuses', async () => {
  const cases = [
    // native, config, key, navigation
    [false, { url: 'https://app.example/' }, { key: '[', ctrlKey: true }, { kind: 'back', url: null }],
    [false, { url: 'https://app.example/' }, { key: ']', ctrlKey: true }, { kind: 'forward', url: null }],
    [false, { url: 'https://app.example/' }, { key: 'r', ctrlKey: true },
      { kind: 'reload', url: 'https://app.example/home' }],
    [false, { url: 'https://app.example/start' }, { key: 'h', ctrlKey: true, shiftKey: true },
      { kind: 'href', url: 'https://app.example/start' }],
    [false, { url: 'docs/100%/a b?#1.html', url_type: 'local' }, { key: 'h', ctrlKey: true, shiftKey: true },
      { kind: 'href', url: 'vyre://localhost/docs/100%25/a%20b%3F%231.html' }],
    [false, {}, { key: 'h', ctrlKey: true, shiftKey: true }, null],
    ['refuse', { url: 'https://app.example/' }, { key: 'ArrowLeft', altKey: true }, { kind: 'back', url: null }],
  ];
  for (const [native, config, init, expected] of cases) {
    const page = createPage({
      url: 'https://app.example/home',
      config,
      native: native === 'refuse' ? () => Promise.reject(new Error('Unknown webview_navigate action')) : undefined,
    });
    page.load('every_frame', 'event');
    page.contentLoaded();
    page.key('keydown', init);
    await page.settle();
    assert.deepEqual(page.navigations, expected ? [expected] : [], JSON.stringify(init));
    assert.deepEqual(page.errors, []);
  }
});

test('F11 toggles full screen: the element full screen first, else the window', async () => {
  const cases = [
    // window in full screen, element in full screen, commands after is_fullscreen
    [false, false, [{ cmd: 'plugin:window|set_fullscreen', args: { label: 'vyre', value: true } }], 0],
    [true, false, [{ cmd: 'plugin:window|set_fullscreen', args: { label: 'vyre', value: false } }], 0],
    [true, true, [], 1],
  ];
  for (const [isFullscreen, elementFullscreen, expected, exits] of cases) {
    const page = openPage({ answers: { 'plugin:window|is_fullscreen': isFullscreen } });
    let exited = 0;
    if (elementFullscreen) {
      page.document.fullscreenElement = page.element('video');
      page.document.exitFullscreen = async () => { exited += 1; };
    }
    const later = [];
    page.document.addEventListener('keydown', () => later.push('page'), true);
    page.invocations.length = 0;
    const event = page.key('keydown', { key: 'F11' });
    await page.settle();
    await page.settle();
    assert.equal(event.defaultPrevented, true);
    assert.deepEqual(later, [], 'no other handler sees the key');
    assert.deepEqual(commands(page), [{ cmd: 'plugin:window|is_fullscreen', args: { label: 'vyre' } }, ...expected]);
    assert.equal(exited, exits);
  }

  const page = openPage();
  page.invocations.length = 0;
  page.dispatch(page.document.body, page.event('keydown', { key: 'F11' }), { trusted: false });
  page.key('keydown', { key: 'F11', repeat: true });
  await page.settle();
  assert.deepEqual(commands(page), [], 'synthetic and repeated F11 are left alone');

  const failing = openPage({ native: () => Promise.reject(new Error('no window')) });
  failing.key('keydown', { key: 'F11' });
  await failing.settle();
  await failing.settle();
  assert.match(failing.logText('error'), /\[Vyre\] Failed to toggle native fullscreen: Error: no window/);
});

test('disabled_web_shortcuts leaves every key but the clipboard keys to the page', () => {
  const page = openPage({ config: { url: 'https://app.example/', disabled_web_shortcuts: true } });
  const input = page.element('input');
  input.focus();
  page.invocations.length = 0;
  for (const init of [{ key: 'r', ctrlKey: true }, { key: 'q', ctrlKey: true }, { key: 'F11' }]) {
    assert.equal(page.key('keydown', init).defaultPrevented, false, init.key);
  }
  assert.deepEqual(commands(page), []);
  assert.equal(page.key('keydown', { key: 'c', ctrlKey: true }).defaultPrevented, true);
  assert.deepEqual(page.commands, [{ name: 'copy', value: undefined }]);
});

test('clipboard keys act on editable elements and selections, before the page handlers', () => {
  const cases = [
    // focused element, key, selection, the command run, prevented
    ['input', 'c', '', 'copy', true],
    ['textarea', 'x', '', 'cut', true],
    ['body', 'c', 'selected words', 'copy', true],
    ['body', 'c', '', null, false],
    ['body', 'x', 'selected words', null, false],
    ['input-checkbox', 'v', '', null, false],
    ['input', 'C', '', 'copy', true],
  ];
  for (const [focus, key, selection, command, prevented] of cases) {
    const page = openPage({ setup: (win) => { win.getSelection = () => ({ toString: () => selection }); } });
    if (focus === 'input-checkbox') page.element('input', { type: 'checkbox' }).focus();
    else if (focus !== 'body') page.element(focus).focus();
    const event = page.key('keydown', { key, ctrlKey: true });
    assert.deepEqual(page.commands.map((c) => c.name), command ? [command] : [], `${focus} ${key}`);
    assert.equal(event.defaultPrevented, prevented, `${focus} ${key}`);
  }

  const refused = openPage();
  refused.execCommandResult = false;
  refused.element('input').focus();
  assert.equal(refused.key('keydown', { key: 'c', ctrlKey: true }).defaultPrevented, false,
    'a refused copy command leaves the engine its own copy');

  const select = openPage();
  const input = select.element('input');
  input.value = 'hello';
  input.focus();
  assert.equal(select.key('keydown', { key: 'a', ctrlKey: true }).defaultPrevented, true);
  assert.deepEqual([input.selectionStart, input.selectionEnd], [0, 5]);

  const untrusted = openPage();
  untrusted.element('input').focus();
  untrusted.dispatch(untrusted.document.activeElement, untrusted.event('keydown', { key: 'c', ctrlKey: true }),
    { trusted: false });
  assert.deepEqual(untrusted.commands, []);
});

// A page whose clipboard holds `text`, whose clock drives Date.now, and whose
// focused element is a text area.
const pastePage = (text = 'from clipboard', setup = () => {}) => {
  let page;
  page = openPage({
    setup: (win, p) => {
      win.navigator.clipboard = { readText: async () => text };
      const RealDate = win.Date;
      win.Date = class extends RealDate {
        static now() { return p.clock.now; }
      };
      setup(win, p);
    },
  });
  const area = page.element('textarea');
  area.focus();
  return { page, area };
};

const inserted = (page) => page.commands.filter((c) => c.name === 'insertText').map((c) => c.value);

test('the Ctrl+V fallback pastes the text only when the engine delivered no paste', async () => {
  const cases = [
    ['no paste event', () => {}, ['from clipboard']],
    ['the engine pasted', ({ page, area }) => page.dispatch(area, page.event('paste')), []],
    ['the page took the paste', ({ page, area }) => {
      page.window.addEventListener('paste', (e) => { e.preventDefault(); e.stopImmediatePropagation(); }, true);
      page.dispatch(area, page.event('paste'));
    }, []],
    ['too late', ({ page }) => page.clock.advance(5001), []],
    ['just in time', ({ page }) => page.clock.advance(5000), ['from clipboard']],
    ['focus moved', ({ page }) => page.element('input').focus(), []],
    ['became read-only', ({ area }) => { area.readOnly = true; }, []],
  ];
  for (const [label, between, expected] of cases) {
    const context = pastePage();
    const { page } = context;
    page.key('keydown', { key: 'v', ctrlKey: true });
    between(context);
    page.key('keyup', { key: 'v' });
    await page.settle();
    assert.deepEqual(inserted(page), expected, label);
  }
});

test('the Ctrl+V fallback leaves a key that the page took over to the page', async () => {
  // The page pastes by itself (reading the clipboard) and prevents the key, so
  // the engine sends no paste event: the fallback must not paste again.
  const { page } = pastePage();
  page.document.body.addEventListener('keydown', (e) => { if (e.key === 'v') e.preventDefault(); });
  page.key('keydown', { key: 'v', ctrlKey: true });
  page.key('keyup', { key: 'v' });
  await page.settle();
  assert.deepEqual(inserted(page), []);
});

test('the Ctrl+V fallback is armed once per press: a repeat only renews a live arming', async () => {
  const renewed = pastePage();
  renewed.page.key('keydown', { key: 'v', ctrlKey: true });
  renewed.page.clock.advance(4000);
  renewed.page.key('keydown', { key: 'v', ctrlKey: true, repeat: true });
  renewed.page.clock.advance(4000);
  renewed.page.key('keyup', { key: 'v' });
  await renewed.page.settle();
  assert.deepEqual(inserted(renewed.page), ['from clipboard']);

  const elsewhere = pastePage();
  elsewhere.page.key('keydown', { key: 'v', ctrlKey: true });
  const input = elsewhere.page.element('input');
  input.focus();
  elsewhere.page.key('keydown', { key: 'v', ctrlKey: true, repeat: true });
  elsewhere.area.focus();
  elsewhere.page.key('keyup', { key: 'v' });
  await elsewhere.page.settle();
  assert.deepEqual(inserted(elsewhere.page), ['from clipboard'], 'the first arming still stands for the text area');

  const twice = pastePage();
  twice.page.key('keydown', { key: 'v', ctrlKey: true });
  twice.page.key('keyup', { key: 'v' });
  twice.page.key('keyup', { key: 'v' });
  await twice.page.settle();
  assert.deepEqual(inserted(twice.page), ['from clipboard']);

  const empty = pastePage('');
  empty.page.key('keydown', { key: 'v', ctrlKey: true });
  empty.page.key('keyup', { key: 'v' });
  await empty.page.settle();
  assert.deepEqual(inserted(empty.page), []);
});

test('paste as plain text inserts the clipboard text once, for 100 ms after the request', () => {
  const paste = (page, target, text = 'plain') => {
    const event = page.event('paste');
    event.clipboardData = { getData: (type) => (type === 'text/plain' ? text : '<b>rich</b>') };
    const seen = [];
    page.document.body.addEventListener('paste', () => seen.push('page'));
    page.dispatch(target, event);
    return { event, seen };
  };

  const { page, area } = pastePage();
  page.window.triggerPasteAsPlainText();
  assert.deepEqual(page.commands.map((c) => c.name), ['paste']);
  const first = paste(page, area);
  assert.equal(first.event.defaultPrevented, true);
  assert.deepEqual(first.seen, [], 'the page sees no paste');
  assert.deepEqual(inserted(page), ['plain']);

  page.clock.advance(100);
  const later = paste(page, area);
  assert.equal(later.event.defaultPrevented, false, 'an ordinary paste after the request');
  assert.deepEqual(inserted(page), ['plain']);

  // A listener that ran before this script's took the paste: the text is the
  // page's business and is not inserted a second time.
  const handled = pastePage('x', (win) => {
    win.addEventListener('paste', (e) => e.preventDefault(), true);
  });
  handled.page.window.triggerPasteAsPlainText();
  paste(handled.page, handled.area);
  assert.deepEqual(inserted(handled.page), []);
});

test('paste as plain text reads the clipboard itself when the engine refuses the paste command', async () => {
  const { page, area } = pastePage('typed');
  page.document.execCommand = (name, _ui, value) => {
    page.commands.push({ name, value });
    return name === 'insertText';
  };
  page.window.triggerPasteAsPlainText();
  await page.settle();
  assert.deepEqual(page.commands.map((c) => [c.name, c.value]), [['paste', undefined], ['insertText', 'typed']]);
  assert.equal(page.document.activeElement, area);
});

test('text goes in through the insert command, else by replacing the selection of a text field', async () => {
  const cases = [
    // tag, value, selection, expected value
    ['textarea', 'hello', [1, 3], 'hXYlo'],
    ['input', 'hello', [null, null], 'helloXY'],
    ['input', 'hello', [2, null], 'heXYllo'],
  ];
  for (const [tag, value, [start, end], expected] of cases) {
    const { page } = pastePage('XY');
    page.execCommandResult = false;
    const field = page.element(tag);
    field.value = value;
    field.selectionStart = start;
    field.selectionEnd = end;
    field.setRangeText = function setRangeText(text, from, to, mode) {
      this.value = this.value.slice(0, from) + text + this.value.slice(to);
      this.lastMode = mode;
    };
    const inputs = [];
    page.document.addEventListener('input', (e) => inputs.push(e.target));
    field.focus();
    page.key('keydown', { key: 'v', ctrlKey: true });
    page.key('keyup', { key: 'v' });
    await page.settle();
    assert.equal(field.value, expected, `${tag} ${start} ${end}`);
    assert.equal(field.lastMode, 'end');
    assert.deepEqual(inputs, [field], 'one bubbling input event');
  }
});

test('an Enter that an input method consumes does not reach the page', () => {
  const cases = [
    [{ key: 'Enter', keyCode: 229 }, false],
    [{ key: 'Process', keyCode: 229 }, false],
    [{ key: 'Enter', keyCode: 13 }, true],
  ];
  for (const [init, reaches] of cases) {
    const page = openPage();
    const seen = [];
    page.document.addEventListener('keydown', () => seen.push('document'), true);
    page.document.body.addEventListener('keydown', () => seen.push('body'));
    const event = page.key('keydown', init);
    assert.deepEqual(seen, reaches ? ['document', 'body'] : [], JSON.stringify(init));
    assert.equal(event.defaultPrevented, false);
  }
});

test('the drag strip drags the window, and its double click toggles full screen', async () => {
  const page = openPage({ config: { url: 'https://app.example/', hide_window_decorations: true } });
  const strip = page.document.getElementById('vyre-top-dom');
  assert.ok(strip, 'an immersive header gets a drag strip');
  assert.equal(strip.parentNode, page.document.body);

  const press = (init) => {
    page.invocations.length = 0;
    const event = page.event('mousedown', init);
    page.dispatch(strip, event);
    return event;
  };
  const cases = [
    [{ buttons: 1, detail: 1 }, ['plugin:window|start_dragging']],
    [{ buttons: 1, detail: 2 }, []],
    [{ buttons: 2, detail: 1 }, []],
    [{ buttons: 3, detail: 1 }, []],
  ];
  for (const [init, expected] of cases) {
    const event = press(init);
    await page.settle();
    assert.equal(event.defaultPrevented, true);
    assert.deepEqual(page.invocations.map((i) => i.cmd), expected, JSON.stringify(init));
  }

  page.invocations.length = 0;
  page.dispatch(strip, page.event('touchstart'));
  await page.settle();
  assert.deepEqual(page.invocations.map((i) => i.cmd), ['plugin:window|start_dragging']);

  page.invocations.length = 0;
  page.dispatch(strip, page.event('dblclick'));
  await page.settle();
  await page.settle();
  assert.deepEqual(page.invocations.map((i) => i.cmd),
    ['plugin:window|is_fullscreen', 'plugin:window|set_fullscreen'], 'off the Mac it toggles full screen');

  const plain = openPage({ config: { url: 'https://app.example/', hide_title_bar: true } });
  assert.equal(plain.document.getElementById('vyre-top-dom'), null, 'hide_title_bar is the Mac setting');
});

test('on a Mac the strip double click runs the title-bar action and window.close waits 150 ms', async () => {
  let closes = 0;
  const page = openPage({
    platform: MAC,
    config: { url: 'https://app.example/', hide_title_bar: true },
    setup: (win) => { win.close = () => { closes += 1; }; },
  });
  page.invocations.length = 0;
  page.dispatch(page.document.getElementById('vyre-top-dom'), page.event('dblclick'));
  await page.settle();
  assert.deepEqual(commands(page), [{ cmd: 'titlebar_double_click', args: {} }]);

  page.window.close();
  page.clock.advance(100);
  page.window.close();
  page.clock.advance(49);
  assert.equal(closes, 0);
  page.clock.advance(1);
  assert.equal(closes, 1);
  page.clock.runAll();
  assert.equal(closes, 1);

  let linuxCloses = 0;
  const linux = openPage({ setup: (win) => { win.close = () => { linuxCloses += 1; }; } });
  linux.window.close();
  assert.equal(linuxCloses, 1, 'no delay off the Mac');
});
