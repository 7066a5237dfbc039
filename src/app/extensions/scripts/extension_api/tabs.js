
  // tabs and windows: the app's web views, for the extension's pages.
  if (pages) {
    api.tabs = {
      query: (queryInfo = {}) => call('tabs.query', {queryInfo}),
      get: (tabId) => call('tabs.get', {tabId}),
      sendMessage: (tabId, message) => call('tabs.sendMessage', {tabId, message: message === undefined ? null : message}),
      create: () => Promise.resolve(undefined),
    };
    api.windows = {
      getAll: () => call('windows.getAll'),
      getCurrent: () => call('windows.getCurrent'),
      get: (windowId) => call('windows.get', {windowId}),
    };
  }
