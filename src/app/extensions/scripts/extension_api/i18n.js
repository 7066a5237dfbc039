
  // i18n: the messages of the user's language, filled in by native code
  // with \u0001 and a digit where substitution $1..$9 goes.
  const substitute = (name, substitutions) => {
    const entry = info.messages[String(name).toLowerCase()];
    if (typeof entry !== 'string') return '';
    let subs = substitutions === undefined || substitutions === null ? [] : substitutions;
    if (!Array.isArray(subs)) subs = [subs];
    return entry.replace(/\u0001([1-9])/g, (all, d) => (subs[d - 1] === undefined ? '' : String(subs[d - 1])));
  };
  api.i18n = {
    getMessage: now((name, substitutions) => {
      if (name === '@@extension_id') return info.id;
      if (name === '@@ui_locale') return info.uiLocale;
      return substitute(name, substitutions);
    }),
    getUILanguage: now(() => info.uiLanguage),
  };
