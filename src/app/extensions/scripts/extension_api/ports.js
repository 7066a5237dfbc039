
  // ports: runtime.connect, runtime.onConnect and tabs.connect, each end a
  // runtime.Port. Native code names a port; until it has, what the opener
  // sends waits, in order.
  const ports = new Map();  // id -> an open port's state
  const connectEvent = makeEvent();
  const noReceiver = 'Could not establish connection. Receiving end does not exist.';

  const makePort = (name, sender) => {
    const state = {id: null, open: true, waiting: [], messages: makeEvent(), disconnects: makeEvent()};
    const send = (api, args) => {
      if (state.id === null) state.waiting.push([api, args]);
      else tell(api, {...args, port: state.id});
    };
    state.port = {
      name: String(name ?? ''),
      error: null,
      onMessage: publicEvent(state.messages),
      onDisconnect: publicEvent(state.disconnects),
      postMessage(message) {
        if (!state.open) throw new Error('Attempting to use a disconnected port object');
        // What JSON keeps of it, as browsers pass it on; what it cannot write throws here.
        const text = JSON.stringify(message);
        send('port.post', {message: text === undefined ? null : JSON.parse(text)});
      },
      // The other side hears it; this one does not.
      disconnect() {
        if (!state.open) return;
        state.open = false;
        ports.delete(state.id);
        send('port.disconnect', {});
      },
    };
    if (sender !== undefined) state.port.sender = sender;
    return state;
  };

  const ended = (state, error) => {
    if (!state.open) return;
    state.open = false;
    ports.delete(state.id);
    if (!error) return fire(state.disconnects, state.port);
    state.port.error = new Error(error);
    withLastError(error, () => fire(state.disconnects, state.port));
  };

  // The opener's end, given `promise` of the port's id.
  const opened = (promise, name) => {
    const state = makePort(name);
    promise.then((id) => {
      state.id = id;
      if (state.open) ports.set(id, state);
      for (const [api, args] of state.waiting.splice(0)) tell(api, {...args, port: id});
    }, (error) => ended(state, error && error.message ? error.message : String(error)));
    return state.port;
  };

  // Each listening world takes a port of its own; one without listeners
  // answers nothing, so that the opener can tell when nobody took it.
  deliverers.port = (event) => {
    if (event.op === 'connect') {
      if (!connectEvent.hasListeners()) return null;
      const state = makePort(event.name, event.sender);
      state.id = event.port;
      ports.set(state.id, state);
      fire(connectEvent, state.port);
      return JSON.stringify({heard: true});
    }
    const state = ports.get(event.port);
    if (!state) return null;
    if (event.op === 'disconnect') return ended(state, event.error);
    if (event.op !== 'message') return null;
    fire(state.messages, event.message, state.port);
    return JSON.stringify({taken: true});
  };

  const nameOf = (connectInfo) => (connectInfo && typeof connectInfo === 'object' ? String(connectInfo.name ?? '') : '');
  api.runtime.connect = now((...args) => {
    // (connectInfo) or (this extension's id[, connectInfo]); another
    // extension never listens here.
    const other = typeof args[0] === 'string' ? args.shift() : info.id;
    const name = nameOf(args[0]);
    if (other !== info.id) return opened(Promise.reject(new Error(noReceiver)), name);
    return opened(call('runtime.connect', {name}), name);
  });
  api.runtime.onConnect = publicEvent(connectEvent);
  if (pages) {
    api.tabs.connect = now((tabId, connectInfo) => {
      const name = nameOf(connectInfo);
      const frameId = connectInfo && typeof connectInfo === 'object' ? connectInfo.frameId : undefined;
      return opened(call('tabs.connect', {tabId, name, frameId}), name);
    });
  }
