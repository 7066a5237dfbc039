
  // permissions: every one the manifest names is granted.
  if (pages) {
    const granted = new Set([...(manifest.permissions || []), ...(manifest.optional_permissions || []),
                             ...(manifest.host_permissions || [])].filter((p) => typeof p === 'string'));
    api.permissions = {
      contains: () => Promise.resolve(true),
      getAll: () => Promise.resolve({permissions: [...granted].filter((p) => !p.includes('://') && p !== '<all_urls>'),
                                     origins: [...granted].filter((p) => p.includes('://') || p === '<all_urls>')}),
      request: () => Promise.resolve(true),
      remove: () => Promise.resolve(false),
    };
  }
