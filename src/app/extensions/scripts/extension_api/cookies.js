
  // Whether the manifest asks for one of `names` (later parts ask too).
  const permitted = (...names) => [...(manifest.permissions || []), ...(manifest.optional_permissions || [])]
    .some((p) => names.includes(p));
  // cookies: the app's one store, as far as the host permissions reach;
  // no onChanged, as the engine tells that something changed, not what.
  if (pages && permitted('cookies')) {
    const details = (d) => (d && typeof d === 'object' ? d : {});
    api.cookies = {
      get: (d) => call('cookies.get', {details: details(d)}),
      getAll: (d) => call('cookies.getAll', {details: details(d)}),
      set: (d) => call('cookies.set', {details: details(d)}),
      remove: (d) => call('cookies.remove', {details: details(d)}),
      getAllCookieStores: () => call('cookies.getAllCookieStores'),
    };
  }
