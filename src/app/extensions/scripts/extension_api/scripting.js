
  // Code and styles in a tab, for the extension's pages: tabs' calls take
  // (tabId?, details), where no tab id stands for the active tab; scripting's
  // take a target and a function as its source.
  if (pages) {
    const inTab = (name) => (...args) => {
      const tabId = args.length > 1 || typeof args[0] !== 'object' || args[0] === null ? args.shift() : undefined;
      return call('tabs.' + name, {tabId: tabId === undefined ? null : tabId, details: args[0] === undefined ? null : args[0]});
    };
    Object.assign(api.tabs, {executeScript: inTab('executeScript'), insertCSS: inTab('insertCSS'), removeCSS: inTab('removeCSS')});

    const inTarget = (name) => (injection) => {
      if (!injection || typeof injection !== 'object') return Promise.reject(new Error('scripting.' + name + ' needs an injection'));
      const sent = {...injection};
      const func = injection.func !== undefined ? injection.func : injection.function;
      delete sent.function;
      if (func !== undefined) {
        if (typeof func !== 'function') return Promise.reject(new Error("'func' must be a function"));
        sent.func = String(func);
      }
      return call('scripting.' + name, {injection: sent});
    };
    api.scripting = {executeScript: inTarget('executeScript'), insertCSS: inTarget('insertCSS'), removeCSS: inTarget('removeCSS')};
  }
