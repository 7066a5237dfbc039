
  // storage: the local and sync areas, kept by native code.
  const storageEvents = {changed: makeEvent(), local: makeEvent(), sync: makeEvent()};
  deliverers.storage = (event) => {
    fire(storageEvents.changed, event.changes, event.area);
    if (event.area === 'local' || event.area === 'sync') fire(storageEvents[event.area], event.changes);
  };
  const storageArea = (area) => ({
    get: (keys = null) => call('storage.get', {area, keys: keys === undefined ? null : keys}),
    set: (items) => call('storage.set', {area, items}),
    remove: (keys) => call('storage.remove', {area, keys}),
    clear: () => call('storage.clear', {area}),
    onChanged: publicEvent(storageEvents[area]),
  });
  api.storage = {local: storageArea('local'), sync: storageArea('sync'), onChanged: publicEvent(storageEvents.changed)};
