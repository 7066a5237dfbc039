// The guard of a content script that asked for blank frames too: it runs
// the script only in a frame with no address of its own (about:blank,
// about:srcdoc) whose creator, the nearest frame up with an address (the
// opener for a top frame), is on one of `allow` and none of `block`
// (WebKit's address patterns). The engine cannot tell: its lists match a
// frame's own address. It runs in the extension's world, where the page
// can change none of what it uses. The script runs as global code, so its
// top-level let and const stay its own there.
((allow, block, source) => {
  const blank = (href) => /^about:(blank|srcdoc)([?#]|$)/i.test(href);
  if (!blank(location.href)) return;
  const glob = (text) => new RegExp(`^${text.replace(/[.+?^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*')}$`);
  const matches = (pattern, url) => {
    const parts = /^([^:/]+):\/\/([^/]*)(\/.*)$/.exec(pattern);
    if (!parts || url.protocol !== `${parts[1].toLowerCase()}:`) return false;
    const host = parts[2].toLowerCase();
    if (parts[1] !== 'file' && host !== '*') {
      const suffix = host.startsWith('*.') ? host.slice(2) : null;
      if (suffix === null ? url.hostname !== host : url.hostname !== suffix && !url.hostname.endsWith(`.${suffix}`))
        return false;
    }
    return glob(parts[3]).test(url.pathname);
  };
  let creator = null;
  try {
    for (let w = window; w && !creator; ) {
      const up = w.parent !== w ? w.parent : w.opener;
      if (!up) return;
      if (!blank(up.location.href)) creator = new URL(up.location.href);
      w = up;
    }
  } catch (_) {
    return;  // a creator of another origin
  }
  if (!creator || !allow.some((p) => matches(p, creator)) || block.some((p) => matches(p, creator))) return;
  (0, eval)(source);
})
