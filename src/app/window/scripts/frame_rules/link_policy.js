  linkPolicy() {
    // No Public Suffix List on the page side: these are the suffixes under
    // which sites commonly register, plus static-site hosting services whose
    // every sub-domain is a site of its own. The build reads the program's
    // own copy of the rule's list from here: keep it one quoted name apiece.
    const MULTI_PART_PUBLIC_SUFFIXES = new Set([
      'co.uk', 'org.uk', 'ac.uk', 'gov.uk',
      'com.au', 'net.au', 'org.au',
      'co.jp', 'ne.jp', 'or.jp',
      'co.kr', 'co.in', 'com.br', 'com.cn', 'com.tw', 'com.hk', 'com.sg',
      'github.io', 'gitlab.io', 'pages.dev',
    ]);

    const FRAME_NAMES_OF_THIS_PAGE = new Set(['_self', '_top', '_parent']);
    const OFF_VALUES = new Set(['0', 'no', 'false']);
    const SIZE_FEATURES = ['width', 'height', 'innerwidth', 'innerheight'];
    const LEADING_NUMBER = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)/;
    // Targets that open or replace a browsing context rather than naming a
    // frame of the page's own layout.
    const LINK_TARGETS_HANDLED = new Set(['_blank', '_new', '_self']);
    const PROTOCOL_LINK = /^(?:mailto|tel):/i;

    const pageConfig = () => {
      const config = window.vyreConfig;
      return config !== null && typeof config === 'object' ? config : {};
    };

    const normalizePopupUrl = (url) => {
      if (url === undefined) return 'about:blank';
      if (typeof url === 'string' && url.trim() === '') return 'about:blank';
      return url;
    };

    // Window features as the engine reads them: separators are white space,
    // "=" and ","; names and values are lower-cased.
    const FEATURE_SEPARATOR = /[\t\n\f\r =,]/;
    const tokenizeFeatures = (specs) => {
      const tokens = [];
      const isSeparator = (i) => i < specs.length && FEATURE_SEPARATOR.test(specs[i]);
      const word = (i) => {
        let end = i;
        while (end < specs.length && !isSeparator(end)) end += 1;
        return end;
      };
      let i = 0;
      while (i < specs.length) {
        while (isSeparator(i)) i += 1;
        const nameEnd = word(i);
        const name = specs.slice(i, nameEnd).toLowerCase();
        i = nameEnd;
        while (isSeparator(i) && specs[i] !== '=' && specs[i] !== ',') i += 1;
        let value = '';
        if (isSeparator(i)) {
          while (isSeparator(i) && specs[i] !== ',') i += 1;
          const valueEnd = word(i);
          value = specs.slice(i, valueEnd).toLowerCase();
          i = valueEnd;
        }
        if (name !== '') tokens.push([name, value]);
      }
      return tokens;
    };

    const requestsPopupWindow = (name, specs) => {
      if (typeof specs !== 'string') return false;
      if (typeof name === 'string' && FRAME_NAMES_OF_THIS_PAGE.has(name.toLowerCase())) return false;

      const features = new Map(tokenizeFeatures(specs));
      const isOn = (key) => features.has(key) && !OFF_VALUES.has(features.get(key));

      // A popup without an opener could not answer the page that asked for it.
      if (isOn('noopener') || isOn('noreferrer')) return false;
      if (features.has('popup')) return isOn('popup');
      return SIZE_FEATURES.some((key) => {
        const match = LEADING_NUMBER.exec(features.get(key) || '');
        return match !== null && Number(match[0]) > 0;
      });
    };

    // The size a window.open call asks for, as the engine hands it on: no
    // value, "yes" or "true" is 1, else the leading whole number, else 0; the
    // last mention holds.
    const SIZE_OF_FEATURE = new Map([
      ['width', 'width'], ['innerwidth', 'width'], ['height', 'height'], ['innerheight', 'height'],
    ]);
    const requestedSize = (specs) => {
      const size = { width: 0, height: 0 };
      if (typeof specs !== 'string') return size;
      for (const [name, value] of tokenizeFeatures(specs)) {
        const side = SIZE_OF_FEATURE.get(name);
        if (side === undefined) continue;
        const number = /^[+-]?\d+/.exec(value);
        size[side] = value === '' || value === 'yes' || value === 'true' ? 1 : number ? Number(number[0]) : 0;
      }
      return size;
    };

    // Whether a window.open call that names no existing window would be
    // turned down: the program sees its features only once the engine has
    // built the window, so the page asks first and builds nothing.
    const refusesNewWindow = (url, name, specs) => {
      if (pageConfig().new_window === true) return false;
      // What is neither text nor left out only the engine reads (its
      // conversion may run page code).
      const readable = (value) => value === undefined || typeof value === 'string';
      if (!readable(name) || !readable(specs)) return false;
      if (typeof name === 'string' && FRAME_NAMES_OF_THIS_PAGE.has(name.toLowerCase())) return false;
      const size = requestedSize(specs);
      if (size.width > 0 && size.height > 0) return false;
      // An address the page cannot read goes to the engine, which decides.
      const address = parseUrl(normalizePopupUrl(url), document.baseURI);
      if (address === null) return false;
      return !(address.protocol === 'about:' && address.pathname === 'blank');
    };

    // Whether a frame below `root` (or `root` itself) carries this name. Only
    // named access reads a frame of another site's name.
    const MAX_FRAME_SEARCH = 1000;
    const isWindowProxy = (value) => {
      try {
        return value !== null && typeof value === 'object' && value.window === value;
      } catch (_) {
        return false;
      }
    };
    const namesFrameBelow = (root, name) => {
      if (typeof name !== 'string' || name === '' || name.startsWith('_')) return false;
      try {
        if (root.name === name) return true;
      } catch (_) {
        // a window of another site keeps its name
      }
      const pending = [root];
      let visited = 0;
      while (pending.length > 0 && visited < MAX_FRAME_SEARCH) {
        const parent = pending.shift();
        visited += 1;
        let child = null;
        try {
          child = parent[name];
        } catch (_) {
          child = null;
        }
        // A page's own global of that name is no frame.
        try {
          if (isWindowProxy(child) && child !== parent && child.parent === parent) return true;
        } catch (_) {
          // keep looking
        }
        let count = 0;
        try {
          count = parent.frames.length;
        } catch (_) {
          count = 0;
        }
        for (let i = 0; i < count; i += 1) {
          try {
            if (parent.frames[i]) pending.push(parent.frames[i]);
          } catch (_) {
            // a frame that went away meanwhile
          }
        }
      }
      return false;
    };

    // The same platform string as the main page script's.
    const platformString = () => {
      try {
        const nav = window.navigator;
        if (!nav) return '';
        const candidates = [nav.userAgentData && nav.userAgentData.platform, nav.platform, nav.userAgent];
        for (const value of candidates) {
          if (typeof value === 'string' && value !== '') return value;
        }
      } catch (_) {
        // An unreadable navigator tells nothing.
      }
      return '';
    };

    const opensSignInPopups = () => !/linux/i.test(platformString());

    const getRootDomain = (hostname) => {
      if (typeof hostname !== 'string') return '';
      const host = hostname.toLowerCase();
      if (host === '') return '';
      // An address literal is a site of its own: IPv6 in brackets, and IPv4,
      // which address parsing makes of every host that ends in a number.
      if (host.startsWith('[')) return host;
      const labels = host.split('.').filter((label) => label !== '');
      if (labels.length === 0) return '';
      if (labels.length === 1) return host;
      if (/^(\d+|0x[0-9a-f]*)$/.test(labels[labels.length - 1])) return labels.join('.');
      const candidate = labels.slice(-2).join('.');
      if (MULTI_PART_PUBLIC_SUFFIXES.has(candidate) && labels.length >= 3) return labels.slice(-3).join('.');
      return candidate;
    };

    const createInternalUrlMatcher = (pattern) => {
      let regex = null;
      if (typeof pattern === 'string' && pattern !== '') {
        try {
          regex = new RegExp(pattern);
        } catch (error) {
          console.warn('[Vyre] Invalid internal_url_regex pattern:', error);
        }
      }

      if (regex !== null) {
        return (url) => {
          const text = addressText(url);
          return text !== null && regex.test(text);
        };
      }
      return (url, baseUrl) => {
        const base = parseUrl(baseUrl);
        const address = base && parseUrl(url, base);
        if (!address) return false;
        // Addresses without a host (mail, telephone, file) belong to no site.
        if (address.hostname === '' || base.hostname === '') return false;
        if (address.hostname === base.hostname) return true;
        const root = getRootDomain(address.hostname);
        return root !== '' && root === getRootDomain(base.hostname);
      };
    };

    // One matcher per pattern, so an invalid pattern is reported once.
    let cachedMatcher = null;
    const configuredMatcher = (pattern) => {
      if (cachedMatcher === null || cachedMatcher.pattern !== pattern) {
        cachedMatcher = { pattern, test: createInternalUrlMatcher(pattern) };
      }
      return cachedMatcher.test;
    };

    const linkOf = (event) => {
      let node = event.target;
      if (node && node.nodeType === 3) node = node.parentNode;
      if (!node || typeof node.closest !== 'function') return null;
      return node.closest('a[href]');
    };

    const resolvedHref = (link) => {
      if (typeof link.href === 'string') return link.href;
      // An SVG link's href is no string; resolve its attribute as the engine would.
      const url = parseUrl(link.getAttribute('href'), document.baseURI);
      return url ? url.href : '';
    };

    const linkTargetIsHandled = (link) => {
      const target = (link.getAttribute('target') || '').trim().toLowerCase();
      return target === '' || LINK_TARGETS_HANDLED.has(target);
    };

    // A bubble-phase click listener on the window: the link's own handlers and
    // the document's have had their say.
    const handleProtocolLinkClick = (event, openExternal) => {
      try {
        if (!event || event.defaultPrevented) return;
        const link = linkOf(event);
        if (!link || link.hasAttribute('download')) return;
        if (!linkTargetIsHandled(link)) return;
        const href = resolvedHref(link);
        if (!PROTOCOL_LINK.test(href)) return;

        const config = pageConfig();
        if (config.force_internal_navigation === true) return;
        const base = typeof config.url === 'string' && config.url !== '' ? config.url : window.location.href;
        if (configuredMatcher(config.internal_url_regex)(href, base)) return;

        if (typeof openExternal !== 'function') return;
        event.preventDefault();
        const pending = openExternal(href);
        if (pending && typeof pending.then === 'function') {
          pending.then(undefined, (error) => console.error('[Vyre] Failed to open link:', href, error));
        }
      } catch (error) {
        console.error('[Vyre] Failed to handle a mail or telephone link:', error);
      }
    };

    return {
      normalizePopupUrl,
      requestsPopupWindow,
      refusesNewWindow,
      namesFrameBelow,
      opensSignInPopups,
      getRootDomain,
      createInternalUrlMatcher,
      handleProtocolLinkClick,
    };
  },
