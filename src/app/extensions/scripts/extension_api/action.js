
  // action (v3), browserAction and pageAction (v2), as the manifest has
  // them: the extension's item in the Extensions menu is its action. Its
  // values are kept natively, for every tab and for single ones.
  if (pages) {
    const has = (key) => manifest && typeof manifest[key] === 'object' && manifest[key] !== null && !Array.isArray(manifest[key]);
    const v3 = manifest && manifest.manifest_version === 3;
    const tabOf = (details) => (details && details.tabId !== undefined ? details.tabId : undefined);
    const setter = (field, key) => (details = {}) =>
      call('action.set', {field, tabId: tabOf(details), value: details && details[key] !== undefined ? details[key] : null});
    const getter = (field) => (details = {}) => call('action.get', {field, tabId: tabOf(details)});
    const toggle = (field, value) => (tabId) => call('action.set', {field, tabId, value});
    const clickedEvent = makeEvent();
    deliverers.actionClicked = (event) => fire(clickedEvent, event.tab, {button: 0, modifiers: []});
    const common = {
      setTitle: setter('title', 'title'),
      getTitle: getter('title'),
      setPopup: setter('popup', 'popup'),
      getPopup: getter('popup'),
      // Nothing shows an icon: it is taken and dropped.
      setIcon: () => Promise.resolve(),
      openPopup: () => call('action.openPopup'),
      onClicked: publicEvent(clickedEvent),
    };
    const action = {
      ...common,
      setBadgeText: setter('badgeText', 'text'),
      getBadgeText: getter('badgeText'),
      setBadgeBackgroundColor: setter('badgeBackgroundColor', 'color'),
      getBadgeBackgroundColor: getter('badgeBackgroundColor'),
      setBadgeTextColor: setter('badgeTextColor', 'color'),
      getBadgeTextColor: getter('badgeTextColor'),
      enable: toggle('enabled', true),
      disable: toggle('enabled', false),
      isEnabled: getter('enabled'),
    };
    if (v3 && has('action')) api.action = action;
    if (!v3 && has('browser_action')) api.browserAction = action;
    if (!v3 && has('page_action')) {
      api.pageAction = {
        ...common,
        show: toggle('shown', true),
        hide: toggle('shown', false),
        isShown: getter('shown'),
      };
    }
  }
