
  // notifications: shown by the program's notification server, under the
  // extension's name; clicks and closes come back to every page.
  if (pages) {
    const notificationEvents = {clicked: makeEvent(), closed: makeEvent()};
    deliverers.notification = (event) => {
      if (event.what === 'clicked') fire(notificationEvents.clicked, event.id);
      else if (event.what === 'closed') fire(notificationEvents.closed, event.id, event.byUser === true);
    };
    api.notifications = {
      // (id, options) or (options)
      create: (...args) => {
        const [id, options] = args[0] !== null && typeof args[0] === 'object' ? [null, args[0]] : [args[0], args[1]];
        return call('notifications.create', {id: id === undefined || id === null ? null : String(id), options: options ?? {}});
      },
      clear: (id) => call('notifications.clear', {id: String(id)}),
      getAll: () => call('notifications.getAll'),
      onClicked: publicEvent(notificationEvents.clicked),
      onClosed: publicEvent(notificationEvents.closed),
    };
  }
