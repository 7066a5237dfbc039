
  // alarms: native timers; each alarm fires in every page of the extension.
  if (pages) {
    const alarmEvent = makeEvent();
    deliverers.alarm = (event) => fire(alarmEvent, event.alarm);
    const nameOf = (name) => (name === undefined || name === null ? '' : String(name));
    api.alarms = {
      // (name, info) or (info)
      create: (...args) => {
        const [name, info] = args[0] !== null && typeof args[0] === 'object' ? ['', args[0]] : [args[0], args[1]];
        return call('alarms.create', {name: nameOf(name), info: info ?? {}}).then(() => undefined);
      },
      get: (name) => call('alarms.get', {name: nameOf(name)}).then((alarm) => alarm ?? undefined),
      getAll: () => call('alarms.getAll'),
      clear: (name) => call('alarms.clear', {name: nameOf(name)}),
      clearAll: () => call('alarms.clearAll'),
      onAlarm: publicEvent(alarmEvent),
    };
  }
