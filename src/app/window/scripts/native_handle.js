// The page's handle on the shell's IPC channel, in the shape of the shell's
// own global API object (which pages never see) but under Vyre's name.
(() => {
  'use strict';
  if ('__VYRE_NATIVE__' in window) return;

  // Looked up on every call: the IPC object may be set up after this script.
  const invoke = (cmd, args, options) => {
    const ipc = window.__VYRE_IPC__;
    if (!ipc || typeof ipc.invoke !== 'function') {
      return Promise.reject(new Error('[Vyre] native bridge unavailable'));
    }
    try {
      return ipc.invoke(cmd, args, options);
    } catch (e) {
      // Callers chain .catch(); a synchronous throw would escape them.
      return Promise.reject(e);
    }
  };

  const currentLabel = () => window.__VYRE_IPC__?.metadata?.currentWindow?.label;

  const command = (name) => () => invoke('plugin:window|' + name, { label: currentLabel() });
  const commandWithValue = (name) => (value) => {
    const args = { label: currentLabel() };
    if (value !== undefined) args.value = value;
    return invoke('plugin:window|' + name, args);
  };

  const currentWindow = Object.freeze({
    close: Object.freeze(command('close')),
    startDragging: Object.freeze(command('start_dragging')),
    isFullscreen: Object.freeze(command('is_fullscreen')),
    setFullscreen: Object.freeze(commandWithValue('set_fullscreen')),
    toggleMaximize: Object.freeze(command('toggle_maximize')),
    maximize: Object.freeze(command('maximize')),
    minimize: Object.freeze(command('minimize')),
    setResizable: Object.freeze(commandWithValue('set_resizable')),
    theme: Object.freeze(command('theme')),
  });

  const handle = Object.freeze({
    core: Object.freeze({ invoke: Object.freeze(invoke) }),
    window: Object.freeze({ getCurrentWindow: Object.freeze(() => currentWindow) }),
    shell: Object.freeze({
      open: Object.freeze((url, openWith) => invoke('plugin:opener|open_url', { url, with: openWith })),
    }),
  });

  Object.defineProperty(window, '__VYRE_NATIVE__', {
    value: handle,
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
