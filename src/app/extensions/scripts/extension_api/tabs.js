
  // tabs and windows: the app's web views, for the extension's pages.
  if (pages) {
    // What native code tells of tabs, windows and their navigations, by
    // the event's full name.
    const tabEvents = {};
    const tabEvent = (name) => publicEvent(tabEvents[name] = makeEvent());
    deliverers.tabEvent = (event) => {
      const target = Object.hasOwn(tabEvents, event.name) ? tabEvents[event.name] : null;
      if (target && Array.isArray(event.args)) fire(target, ...event.args);
    };
    // (tabId?, properties?): no id is the active tab.
    const tabArgs = (tabId, properties) =>
      typeof tabId === 'number' ? {tabId, options: properties ?? {}} : {options: tabId ?? {}};
    api.tabs = {
      query: (queryInfo = {}) => call('tabs.query', {queryInfo}),
      get: (tabId) => call('tabs.get', {tabId}),
      sendMessage: (tabId, message) => call('tabs.sendMessage', {tabId, message: message === undefined ? null : message}),
      // No tab of the app's comes of it.
      create: (createProperties = {}) => call('tabs.create', {createProperties}).then(() => undefined),
      update: (tabId, properties) => call('tabs.update', tabArgs(tabId, properties)),
      reload: (tabId, properties) => call('tabs.reload', tabArgs(tabId, properties)).then(() => undefined),
      onCreated: tabEvent('tabs.onCreated'),
      onUpdated: tabEvent('tabs.onUpdated'),
      onActivated: tabEvent('tabs.onActivated'),
      onRemoved: tabEvent('tabs.onRemoved'),
    };
    api.windows = {
      WINDOW_ID_NONE: -1,
      WINDOW_ID_CURRENT: -2,
      getAll: () => call('windows.getAll'),
      getCurrent: () => call('windows.getCurrent'),
      get: (windowId) => call('windows.get', {windowId}),
      onCreated: tabEvent('windows.onCreated'),
      onRemoved: tabEvent('windows.onRemoved'),
      onFocusChanged: tabEvent('windows.onFocusChanged'),
    };
    // The tabs' main frames alone: the engine tells of no other.
    api.webNavigation = {
      onBeforeNavigate: tabEvent('webNavigation.onBeforeNavigate'),
      onCommitted: tabEvent('webNavigation.onCommitted'),
      onDOMContentLoaded: tabEvent('webNavigation.onDOMContentLoaded'),
      onCompleted: tabEvent('webNavigation.onCompleted'),
      onErrorOccurred: tabEvent('webNavigation.onErrorOccurred'),
    };
  }
