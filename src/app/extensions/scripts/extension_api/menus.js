
  // contextMenus, and menus (its other name, in `browser` alone): items in
  // the app windows' context menu, kept natively for the run. An item's
  // `onclick` stays in the page that gave it.
  if (pages) {
    const onClicked = makeEvent();
    const onclicks = new Map();
    let lastMenuId = 0;
    const sent = (properties) => {
      const out = {};
      for (const [key, value] of Object.entries(properties || {})) if (key !== 'onclick') out[key] = value;
      return out;
    };
    const keepOnclick = (id, properties) => {
      if (!properties || !('onclick' in properties)) return;
      if (typeof properties.onclick === 'function') onclicks.set(id, properties.onclick);
      else onclicks.delete(id);
    };
    const create = now((createProperties, callback) => {
      const properties = sent(createProperties);
      if (properties.id === undefined) properties.id = ++lastMenuId;
      const id = properties.id;
      const done = call('contextMenus.create', {createProperties: properties})
        .then(() => { keepOnclick(id, createProperties); });
      // withCallback is the tail's: by the time a page calls this, it is there.
      if (typeof callback === 'function') withCallback(() => done)(callback);
      else done.catch((error) => console.error('Unchecked runtime.lastError: ' + error.message));
      return id;
    });
    api.contextMenus = {
      create,
      update: (id, updateProperties = {}) => call('contextMenus.update', {id, updateProperties: sent(updateProperties)})
        .then(() => { keepOnclick(id, updateProperties); }),
      remove: (id) => call('contextMenus.remove', {id}).then(() => { onclicks.delete(id); }),
      removeAll: () => call('contextMenus.removeAll').then(() => { onclicks.clear(); }),
      onClicked: publicEvent(onClicked),
    };
    Object.defineProperty(api, 'menus', {value: api.contextMenus, configurable: true, enumerable: false});
    deliverers.menuClicked = (event) => {
      const onclick = onclicks.get(event.info.menuItemId);
      if (onclick) fire({listeners: () => [onclick]}, event.info, event.tab);
      fire(onClicked, event.info, event.tab);
      return null;
    };
  }
