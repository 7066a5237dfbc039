
  // downloads: through the program's download engine, into its downloads
  // folder; each extension sees its own.
  if (pages) {
    const downloadEvents = {created: makeEvent(), changed: makeEvent()};
    deliverers.download = (event) => {
      if (event.what === 'created') fire(downloadEvents.created, event.item);
      else if (event.what === 'changed') fire(downloadEvents.changed, event.delta);
    };
    api.downloads = {
      download: (options) => call('downloads.download', {options: options ?? {}}),
      search: (query) => call('downloads.search', {query: query ?? {}}),
      onCreated: publicEvent(downloadEvents.created),
      onChanged: publicEvent(downloadEvents.changed),
    };
  }
