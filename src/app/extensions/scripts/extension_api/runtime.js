
  // runtime: messages, the manifest and the platform.
  const messageEvent = makeEvent();
  const installedEvent = makeEvent();

  // A message to the listeners of this script: the first answer is the
  // reply, by sendResponse (after `true` for a late one) or by a promise.
  // With `receipt`, an unanswered message still tells that it was heard,
  // so that a sender can tell a silent receiver from none.
  const dispatchMessage = (message, sender, receipt) => new Promise((resolve) => {
    let done = false;
    let waiting = 0;
    const heard = messageEvent.hasListeners();
    const respond = (value) => {
      if (done) return;
      done = true;
      resolve(JSON.stringify({value: value === undefined ? null : value}));
    };
    const settle = () => {
      if (done || waiting > 0) return;
      done = true;
      resolve(receipt && heard ? JSON.stringify({heard: true}) : null);
    };
    for (const fn of messageEvent.listeners()) {
      let result;
      try {
        result = fn(message, sender, respond);
      } catch (error) {
        console.error('[Vyre] An extension message listener failed:', error);
        continue;
      }
      if (result === true) waiting++;
      else if (result && typeof result.then === 'function') {
        waiting++;
        result.then(respond, () => { waiting--; settle(); });
      }
    }
    settle();
  });
  deliverers.message = (event) => dispatchMessage(event.message, event.sender, event.receipt === true);
  deliverers.installed = (event) => fire(installedEvent, {reason: event.reason === 'update' ? 'update' : 'install'});

  api.runtime = {
    id: info.id,
    getURL,
    getManifest: now(() => deepCopy(manifest)),
    sendMessage: (...args) => {
      // (message[, options]) or (this extension's id, message[, options])
      const message = args.length > 1 && args[0] === info.id ? args[1] : args[0];
      return call('runtime.sendMessage', {message: message === undefined ? null : message});
    },
    onMessage: publicEvent(messageEvent),
    onInstalled: publicEvent(installedEvent),
  };
  api.extension = {getURL};
  if (pages) {
    const platform = info.platform || {};
    api.runtime.getPlatformInfo = () => Promise.resolve({os: platform.os, arch: platform.arch, nacl_arch: platform.nacl_arch});
    api.runtime.openOptionsPage = () => call('runtime.openOptionsPage');
  }
