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

    const normalizePopupUrl = (url) => {
      if (url === undefined) return 'about:blank';
      if (typeof url === 'string' && url.trim() === '') return 'about:blank';
      return url;
    };

    const readFeatures = (specs) => {
      const features = new Map();
      const items = specs.replace(/\s*=\s*/g, '=').split(/[\s,]+/);
      for (const item of items) {
        if (item === '') continue;
        const pieces = item.split('=');
        features.set(pieces[0].toLowerCase(), (pieces[1] || '').toLowerCase());
      }
      return features;
    };

    const requestsPopupWindow = (name, specs) => {
      if (typeof specs !== 'string') return false;
      if (typeof name === 'string' && FRAME_NAMES_OF_THIS_PAGE.has(name.toLowerCase())) return false;

      const features = readFeatures(specs);
      const isOn = (key) => features.has(key) && !OFF_VALUES.has(features.get(key));

      // A popup without an opener could not answer the page that asked for it.
      if (isOn('noopener') || isOn('noreferrer')) return false;
      if (features.has('popup')) return isOn('popup');
      return SIZE_FEATURES.some((key) => {
        const match = LEADING_NUMBER.exec(features.get(key) || '');
        return match !== null && Number(match[0]) > 0;
      });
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

    const pageConfig = () => {
      const config = window.vyreConfig;
      return config !== null && typeof config === 'object' ? config : {};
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
      opensSignInPopups,
      getRootDomain,
      createInternalUrlMatcher,
      handleProtocolLinkClick,
    };
  },
