
  // declarativeNetRequest: static, dynamic and session rules, which the
  // engine applies as content blockers.
  if (pages && permitted('declarativeNetRequest', 'declarativeNetRequestWithHostAccess')) {
    const dnr = (name, args) => call('declarativeNetRequest.' + name, args);
    const options = (o) => (o && typeof o === 'object' ? o : {});
    // A filter's ruleIds pick among the rules.
    const picked = (filter) => (rules) => (filter && Array.isArray(filter.ruleIds)
      ? rules.filter((r) => filter.ruleIds.includes(r.id)) : rules);
    api.declarativeNetRequest = {
      getDynamicRules: (filter) => dnr('getDynamicRules').then(picked(filter)),
      updateDynamicRules: (o) => dnr('updateDynamicRules', {options: options(o)}),
      getSessionRules: (filter) => dnr('getSessionRules').then(picked(filter)),
      updateSessionRules: (o) => dnr('updateSessionRules', {options: options(o)}),
      getEnabledRulesets: () => dnr('getEnabledRulesets'),
      updateEnabledRulesets: (o) => dnr('updateEnabledRulesets', {options: options(o)}),
    };
  }
