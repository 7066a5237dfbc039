  // `rootDomain`: the link rules' test, as the frame had it at its start.
  signIn(rootDomain) {
    const SIGN_IN_PARAMETERS = new Set([
      'client_id', 'redirect_uri', 'response_type', 'code_challenge',
      'samlrequest', 'samlresponse', 'relaystate',
      'wtrealm', 'wreply', 'logintorp',
      'openid.mode', 'openid.return_to',
    ]);

    const SIGN_IN_WINDOW_NAMES = new Set([
      'AppleAuthentication', 'oauth2', 'oauth', 'google-auth', 'auth-popup', 'signin', 'login',
    ]);

    const ANY_PATH = /(?:)/;
    // Host rule, then the path rule that goes with it.
    const IDENTITY_PROVIDERS = [
      [/^accounts\.google\.(?:com|[a-z]{2}|com\.[a-z]{2}|co\.[a-z]{2})$/, ANY_PATH],
      [/^(?:login\.microsoftonline\.com|login\.live\.com|login\.windows\.net)$/, ANY_PATH],
      [/^appleid\.apple\.com$/, /^\/auth(?:\/|$)/],
      [/^(?:www\.)?facebook\.com$/, /^\/(?:[^/]+\/)?dialog\/oauth(?:\/|$)/],
      [/^(?!www\.)[a-z0-9-]+\.(?:okta\.com|onelogin\.com)$/, ANY_PATH],
    ];

    const SIGN_IN_PATHS = [
      /\/(?:oauth2?|auth|authorize|signin|sign-in|login|log-in|servicelogin)(?:\/|$)/,
      /\/saml2?\/(?:sso|acs|login|metadata|consume|redirect|callback|continue)/,
      /\/sso\/(?:saml|oidc|oauth|login|authorize|redirect|callback|acs|start|continue|metadata)/,
      /\/adfs\/ls\b/,
    ];

    const frameAddress = () => {
      try {
        return window.location.href;
      } catch (_) {
        return undefined;
      }
    };

    const configuredUrl = () => {
      const config = window.vyreConfig;
      return config !== null && typeof config === 'object' ? config.url : undefined;
    };

    const onProviderHost = (host, path) =>
      IDENTITY_PROVIDERS.some(([hostRule, pathRule]) => hostRule.test(host) && pathRule.test(path));

    const decodedOnceMore = (value) => {
      try {
        return decodeURIComponent(value);
      } catch (_) {
        return value;
      }
    };

    // A sign-in page of another site only counts when it is asked to sign in
    // to this one: by protocol parameters, or by a return address on this site.
    const signsInToThisSite = (address, sites) => {
      if (sites.has(rootDomain(address.hostname))) return true;
      for (const [name, value] of address.searchParams) {
        if (SIGN_IN_PARAMETERS.has(name.toLowerCase())) return true;
        for (const candidate of new Set([value, decodedOnceMore(value)])) {
          const target = parseUrl(candidate);
          if (target && (target.protocol === 'http:' || target.protocol === 'https:') &&
              sites.has(rootDomain(target.hostname))) {
            return true;
          }
        }
      }
      return false;
    };

    const thisSites = (baseUrl) => {
      const sites = new Set();
      for (const value of [baseUrl, configuredUrl()]) {
        const url = parseUrl(value);
        const root = url ? rootDomain(url.hostname) : '';
        if (root !== '') sites.add(root);
      }
      return sites;
    };

    const matchesAuthUrl = (url, baseUrl = frameAddress()) => {
      try {
        const address = parseUrl(url, parseUrl(baseUrl));
        if (!address) return false;
        const host = address.hostname.toLowerCase();
        const path = address.pathname.toLowerCase();

        const matched = onProviderHost(host, path) ||
          (SIGN_IN_PATHS.some((rule) => rule.test(path)) && signsInToThisSite(address, thisSites(baseUrl)));
        if (matched) console.log('[Vyre] OAuth URL detected:', address.href);
        return matched;
      } catch (_) {
        return false;
      }
    };

    const isAuthLink = (url) => matchesAuthUrl(url, frameAddress());

    const isAuthPopup = (url, name) =>
      (typeof name === 'string' && SIGN_IN_WINDOW_NAMES.has(name)) || matchesAuthUrl(url, frameAddress());

    return { matchesAuthUrl, isAuthLink, isAuthPopup };
  },
