// Find in the page: a panel of its own that highlights every match in the
// page's visible text and steps through them. The menu's Find items call
// window.vyreFind; off the Mac the script also takes Ctrl+F and Ctrl+G.
(() => {
  'use strict';
  if (window.top !== window.self || window.__VYRE_FIND_SCRIPT__) return;
  window.__VYRE_FIND_SCRIPT__ = true;

  const MAX_MATCHES = 1000;
  const SEARCH_DEBOUNCE_MS = 120;
  const SKIPPED_ELEMENTS = new Set(['script', 'style', 'noscript', 'input', 'textarea', 'select', 'option']);
  const PANEL_ID = 'vyre-find-panel';
  const STYLE_ID = 'vyre-find-style';
  const MARK_ATTR = 'data-vyre-find';
  const ACTIVE_ATTR = 'data-vyre-find-active';
  const MATCH_HIGHLIGHT = 'vyre-find-match';
  const ACTIVE_HIGHLIGHT = 'vyre-find-active';

  const STYLE = `
#${PANEL_ID} { position: fixed; top: 14px; right: 14px; z-index: 2147483647; display: none;
  box-sizing: border-box; min-width: 278px; max-width: min(420px, calc(100vw - 28px)); padding: 8px;
  border: 1px solid rgba(0, 0, 0, 0.14); border-radius: 8px; background: rgba(255, 255, 255, 0.96);
  color: #1f2328; box-shadow: 0 10px 26px rgba(0, 0, 0, 0.18);
  font: 13px/1.4 -apple-system, BlinkMacSystemFont, "Segoe UI", system-ui, sans-serif;
  -webkit-backdrop-filter: blur(16px); backdrop-filter: blur(16px); }
#${PANEL_ID}[data-visible="true"] { display: flex; align-items: center; gap: 6px; }
#${PANEL_ID} input { flex: 1 1 auto; min-width: 0; height: 28px; box-sizing: border-box; margin: 0;
  padding: 0 8px; border: 1px solid rgba(0, 0, 0, 0.16); border-radius: 6px; background: #fff;
  color: #1f2328; font: inherit; outline: none; }
#${PANEL_ID} input:focus { border-color: #3b82f6; box-shadow: 0 0 0 2px rgba(59, 130, 246, 0.16); }
#${PANEL_ID} [data-vyre-find-counter] { min-width: 42px; text-align: center; color: #5f6b7a;
  font-size: 12px; white-space: nowrap; }
#${PANEL_ID} button { width: 28px; height: 28px; margin: 0; padding: 0; border: none; border-radius: 6px;
  background: transparent; color: #30363d; cursor: pointer;
  font: 15px -apple-system, BlinkMacSystemFont, "Segoe UI", system-ui, sans-serif; }
#${PANEL_ID} button:hover { background: rgba(0, 0, 0, 0.08); }
#${PANEL_ID} [data-vyre-find-status] { position: absolute; left: 10px; top: calc(100% + 4px);
  color: #d1242f; font-size: 12px; white-space: nowrap; }
::highlight(${MATCH_HIGHLIGHT}) { background-color: rgba(255, 214, 10, 0.58); }
::highlight(${ACTIVE_HIGHLIGHT}) { background-color: rgba(255, 149, 0, 0.9); }
mark[${MARK_ATTR}] { background-color: rgba(255, 214, 10, 0.58); color: inherit; }
mark[${MARK_ATTR}][${ACTIVE_ATTR}] { background-color: rgba(255, 149, 0, 0.9); }
@media (prefers-color-scheme: dark) {
  #${PANEL_ID} { border-color: rgba(255, 255, 255, 0.16); background: rgba(31, 35, 40, 0.94); color: #f0f3f6;
    box-shadow: 0 10px 26px rgba(0, 0, 0, 0.36); }
  #${PANEL_ID} input { border-color: rgba(255, 255, 255, 0.18); background: rgba(255, 255, 255, 0.08);
    color: #f0f3f6; }
  #${PANEL_ID} [data-vyre-find-counter] { color: #b7c0cc; }
  #${PANEL_ID} button { color: #f0f3f6; }
  #${PANEL_ID} button:hover { background: rgba(255, 255, 255, 0.12); }
}`;

  const state = {
    panel: null,
    input: null,
    counter: null,
    status: null,
    // { node, start, end, range, mark }
    matches: [],
    activeIndex: -1,
    query: '',
    truncated: false,
    // Text nodes the marks replaced: { node, parent, pieces }
    wrapped: [],
    observer: null,
    timer: null,
    // The text the pending search is for.
    scheduled: '',
    open: false,
  };

  // The event script's platform test, the one all page scripts share; it
  // runs after this one, so it is asked when a key comes.
  const isMac = () => {
    const rules = window.__vyreEventRules;
    return !!rules && typeof rules.isMac === 'function' && rules.isMac();
  };

  const getState = () => ({
    enabled: window.vyreConfig?.enable_find === true,
    isOpen: state.open,
    query: state.query,
    matchCount: state.matches.length,
    activeIndex: state.activeIndex,
    truncated: state.truncated,
  });

  // ---- Matching ----

  const lower = (text) => text.toLocaleLowerCase();

  // The text in lower case and, when lowering changed its length ("İ" turns
  // into two units), where each lowered unit came from in the text.
  const fold = (text) => {
    const whole = lower(text);
    if (whole.length === text.length) return { text: whole, from: null, to: null };
    const from = [];
    const to = [];
    let pieces = '';
    let at = 0;
    for (const ch of text) {
      const folded = lower(ch);
      for (let k = 0; k < folded.length; k++) {
        from.push(at);
        to.push(at + ch.length);
      }
      pieces += folded;
      at += ch.length;
    }
    return { text: pieces.length === whole.length ? whole : pieces, from, to };
  };

  const isSkipped = (el) =>
    el === state.panel ||
    SKIPPED_ELEMENTS.has(String(el.localName).toLowerCase()) ||
    el.isContentEditable === true ||
    el.getAttribute('contenteditable') === 'true' ||
    el.hidden === true ||
    el.getAttribute('aria-hidden') === 'true';

  // Calls visit(textNode) for each searchable text node in document order
  // until it returns true.
  const eachSearchableText = (visit) => {
    const body = document.body;
    if (!body) return;
    for (let el = body; el && el.nodeType === 1; el = el.parentNode) if (isSkipped(el)) return;
    const stack = [body];
    while (stack.length > 0) {
      const node = stack.pop();
      if (node.nodeType === 3) {
        if (node.data !== '' && visit(node)) return;
      } else if (node.nodeType === 1 && (node === body || !isSkipped(node))) {
        const children = Array.from(node.childNodes);
        for (let i = children.length - 1; i >= 0; i--) stack.push(children[i]);
      }
    }
  };

  const collectMatches = (query) => {
    const needle = lower(query);
    const matches = [];
    let truncated = false;
    if (needle === '') return { matches, truncated };
    eachSearchableText((node) => {
      const folded = fold(node.data);
      let lastEnd = 0;
      let from = 0;
      for (;;) {
        const at = folded.text.indexOf(needle, from);
        if (at < 0) return false;
        from = at + Math.max(needle.length, 1);
        const start = folded.from ? folded.from[at] : at;
        const end = folded.to ? folded.to[at + needle.length - 1] : at + needle.length;
        // Two matches inside one expanded letter would overlap once mapped back.
        if (start < lastEnd) continue;
        if (matches.length === MAX_MATCHES) {
          truncated = true;
          return true;
        }
        matches.push({ node, start, end, range: null, mark: null });
        lastEnd = end;
      }
    });
    return { matches, truncated };
  };

  // ---- Highlighting ----

  const hasHighlights = () =>
    typeof window.Highlight === 'function' &&
    typeof window.CSS === 'object' && window.CSS !== null &&
    window.CSS.highlights !== undefined && window.CSS.highlights !== null &&
    typeof window.CSS.highlights.set === 'function';

  const clearHighlights = () => {
    if (hasHighlights()) {
      try {
        window.CSS.highlights.delete(MATCH_HIGHLIGHT);
        window.CSS.highlights.delete(ACTIVE_HIGHLIGHT);
      } catch (_) {
        // A page that replaced the registry keeps what it has.
      }
    }
    // Each text node the marks replaced comes back whole, with the text its
    // pieces hold now; the page's other text nodes are left as they are.
    for (const { node, parent, pieces } of state.wrapped.reverse()) {
      const live = pieces.filter((piece) => piece.parentNode === parent);
      if (live.length === 0) continue;
      const text = live.map((piece) => piece.textContent).join('');
      if (node.data !== text) node.data = text;
      parent.insertBefore(node, live[0]);
      for (const piece of live) parent.removeChild(piece);
    }
    state.wrapped = [];
  };

  const markMatches = (matches) => {
    let i = 0;
    while (i < matches.length) {
      const node = matches[i].node;
      let j = i;
      while (j < matches.length && matches[j].node === node) j++;
      const group = matches.slice(i, j);
      i = j;
      const parent = node.parentNode;
      if (!parent) continue;
      const text = node.data;
      const pieces = [];
      let at = 0;
      for (const match of group) {
        if (match.start < at || match.end > text.length) continue;
        if (match.start > at) pieces.push(document.createTextNode(text.slice(at, match.start)));
        const mark = document.createElement('mark');
        mark.setAttribute(MARK_ATTR, '');
        mark.appendChild(document.createTextNode(text.slice(match.start, match.end)));
        match.mark = mark;
        pieces.push(mark);
        at = match.end;
      }
      if (at < text.length) pieces.push(document.createTextNode(text.slice(at)));
      for (const piece of pieces) parent.insertBefore(piece, node);
      parent.removeChild(node);
      state.wrapped.push({ node, parent, pieces });
    }
  };

  const highlightMatches = () => {
    if (hasHighlights()) {
      try {
        const ranges = [];
        for (const match of state.matches) {
          const range = document.createRange();
          range.setStart(match.node, match.start);
          range.setEnd(match.node, match.end);
          match.range = range;
          ranges.push(range);
        }
        window.CSS.highlights.set(MATCH_HIGHLIGHT, new window.Highlight(...ranges));
        return;
      } catch (error) {
        console.warn('[Vyre] Find highlights failed, marking the text instead:', error);
        for (const match of state.matches) match.range = null;
      }
    }
    markMatches(state.matches);
  };

  const showActive = () => {
    for (const match of state.matches) if (match.mark) match.mark.removeAttribute(ACTIVE_ATTR);
    const active = state.matches[state.activeIndex];
    if (!active) return;
    if (active.mark) active.mark.setAttribute(ACTIVE_ATTR, '');
    if (active.range && hasHighlights()) {
      try {
        const highlight = new window.Highlight(active.range);
        highlight.priority = 1;
        window.CSS.highlights.set(ACTIVE_HIGHLIGHT, highlight);
      } catch (_) {
        // Still counted and scrolled to.
      }
    }
    const target = active.mark || active.node.parentElement;
    if (target && typeof target.scrollIntoView === 'function') {
      target.scrollIntoView({ block: 'center', inline: 'nearest' });
    }
  };

  const updateCounter = () => {
    if (!state.counter) return;
    const position = state.activeIndex >= 0 ? state.activeIndex + 1 : 0;
    state.counter.textContent = `${position}/${state.matches.length}${state.truncated ? '+' : ''}`;
    state.status.textContent = state.query !== '' && state.matches.length === 0 ? 'No results' : '';
  };

  // ---- Watching the page ----

  const cancelPending = () => {
    if (state.timer !== null) clearTimeout(state.timer);
    state.timer = null;
  };

  const schedule = (query) => {
    cancelPending();
    state.scheduled = query;
    state.timer = setTimeout(() => {
      state.timer = null;
      runSearch(query);
    }, SEARCH_DEBOUNCE_MS);
  };

  const onPageChanged = (records) => {
    if (!state.open || state.query === '') return;
    if (state.panel && records.every((record) => state.panel.contains(record.target))) return;
    // A search still waiting (the user's typing) keeps its text.
    schedule(state.timer !== null ? state.scheduled : state.query);
  };

  const startWatching = () => {
    if (!state.open || !document.body || typeof window.MutationObserver !== 'function') return;
    if (!state.observer) state.observer = new window.MutationObserver(onPageChanged);
    state.observer.observe(document.body, { childList: true, characterData: true, subtree: true });
  };

  const stopWatching = () => {
    if (state.observer) state.observer.disconnect();
  };

  // ---- Searching and stepping ----

  // Where a match lies, as a live range: the engine moves it along with the
  // page's changes. None where the engine has no ranges.
  const placeOf = (match) => {
    if (typeof document.createRange !== 'function') return null;
    try {
      if (match.range && typeof match.range.comparePoint === 'function') return match.range;
      if (!match.node.isConnected) return null;
      const range = document.createRange();
      range.setStart(match.node, Math.min(match.start, match.node.data.length));
      return typeof range.comparePoint === 'function' ? range : null;
    } catch (_) {
      return null;
    }
  };

  // The match nearest to where the active one was: the first from its place
  // on, else the last; the same position when its place is lost.
  const nearestTo = (place, index, matches) => {
    if (matches.length === 0) return -1;
    if (place) {
      try {
        const at = matches.findIndex((match) => place.comparePoint(match.node, match.start) >= 0);
        return at >= 0 ? at : matches.length - 1;
      } catch (_) {
        // Elsewhere than the page's document: by position.
      }
    }
    return Math.min(index, matches.length - 1);
  };

  const runSearch = (query) => {
    cancelPending();
    const text = query === undefined || query === null ? '' : String(query);
    // The same search again (the page changed) stays on the match the user
    // stepped to.
    const kept = text === state.query ? state.matches[state.activeIndex] : undefined;
    const keptIndex = state.activeIndex;
    state.query = text;
    stopWatching();
    clearHighlights();
    // Placed once the marks gave the page its own text nodes back.
    const place = kept ? placeOf(kept) : null;
    const { matches, truncated } = collectMatches(state.query);
    state.matches = matches;
    state.truncated = truncated;
    if (kept) state.activeIndex = nearestTo(place, keptIndex, matches);
    else state.activeIndex = matches.length > 0 ? 0 : -1;
    if (matches.length > 0) {
      highlightMatches();
      showActive();
    }
    updateCounter();
    startWatching();
    return getState();
  };

  const step = (delta) => {
    // Text typed but not yet searched for is what the user means.
    if (state.input && state.input.value !== state.query) runSearch(state.input.value);
    const count = state.matches.length;
    if (count === 0) return getState();
    state.activeIndex = (((state.activeIndex + delta) % count) + count) % count;
    showActive();
    updateCounter();
    return getState();
  };

  // ---- The panel ----

  const addStyle = () => {
    if (document.getElementById(STYLE_ID)) return;
    if (typeof window.__VYRE_INJECT_STYLE__ === 'function') {
      try {
        window.__VYRE_INJECT_STYLE__(STYLE, STYLE_ID);
        return;
      } catch (error) {
        console.warn('[Vyre] Find style failed:', error);
      }
    }
    const style = document.createElement('style');
    style.id = STYLE_ID;
    style.textContent = STYLE;
    (document.head || document.documentElement).appendChild(style);
  };

  const button = (text, title, action) => {
    const b = document.createElement('button');
    b.setAttribute('type', 'button');
    b.setAttribute('title', title);
    b.setAttribute('aria-label', title);
    b.textContent = text;
    b.addEventListener('click', action);
    return b;
  };

  const ensurePanel = () => {
    if (state.panel) return;
    addStyle();
    const panel = document.createElement('div');
    panel.id = PANEL_ID;
    panel.setAttribute('role', 'search');
    panel.setAttribute('aria-label', 'Find in page');

    const input = document.createElement('input');
    input.setAttribute('type', 'search');
    input.setAttribute('autocomplete', 'off');
    input.setAttribute('spellcheck', 'false');
    input.setAttribute('placeholder', 'Find');
    input.setAttribute('aria-label', 'Find in page');
    input.addEventListener('input', () => schedule(input.value));
    input.addEventListener('keydown', (event) => {
      if (event.isComposing) return;
      if (event.key === 'Enter') {
        event.preventDefault();
        event.stopPropagation();
        step(event.shiftKey ? -1 : 1);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        close();
      }
    });

    const counter = document.createElement('span');
    counter.setAttribute('data-vyre-find-counter', '');
    counter.textContent = '0/0';
    const status = document.createElement('span');
    status.setAttribute('data-vyre-find-status', '');

    panel.append(
      input,
      counter,
      button('<', 'Find Previous', () => step(-1)),
      button('>', 'Find Next', () => step(1)),
      button('x', 'Close Find', () => close()),
      status,
    );
    (document.body || document.documentElement).appendChild(panel);
    Object.assign(state, { panel, input, counter, status });
  };

  const open = () => {
    ensurePanel();
    state.panel.setAttribute('data-visible', 'true');
    state.open = true;
    startWatching();
    const input = state.input;
    requestAnimationFrame(() => {
      if (!state.open) return;
      input.focus();
      input.select();
    });
    if (input.value !== '') return runSearch(input.value);
    updateCounter();
    return getState();
  };

  const close = () => {
    cancelPending();
    state.open = false;
    if (state.panel) state.panel.removeAttribute('data-visible');
    stopWatching();
    clearHighlights();
    state.matches = [];
    state.activeIndex = -1;
    state.truncated = false;
    updateCounter();
    return getState();
  };

  const search = (query) => {
    const text = query === undefined || query === null ? '' : String(query);
    if (state.input) state.input.value = text;
    return runSearch(text);
  };

  // ---- Keys ----

  const getFindShortcutAction = (event) => {
    if (isMac() || !event || !event.ctrlKey || event.metaKey || event.altKey) return '';
    const key = typeof event.key === 'string' ? event.key.toLowerCase() : '';
    if (key === 'f') return event.shiftKey ? '' : 'open';
    if (key === 'g') return event.shiftKey ? 'previous' : 'next';
    return '';
  };

  // Bubble phase: a page with a find of its own that takes the key keeps it.
  // Escape closes the panel wherever the focus is in the page.
  window.addEventListener('keydown', (event) => {
    if (event.defaultPrevented) return;
    if (event.key === 'Escape' && state.open && !event.isComposing) {
      event.preventDefault();
      close();
      return;
    }
    const action = getFindShortcutAction(event);
    if (action === '') return;
    event.preventDefault();
    if (action === 'open') open();
    else step(action === 'next' ? 1 : -1);
  });

  window.vyreFind = Object.freeze({
    open,
    close,
    next: () => step(1),
    previous: () => step(-1),
    search,
    getState,
    getFindShortcutAction,
  });
})();
