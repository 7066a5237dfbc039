  // ---- Clipboard ----

  const execCommand = (name, value) => {
    try {
      return document.execCommand(name, false, value) === true;
    } catch (_) {
      return false;
    }
  };

  const copyThroughSelection = (text) => {
    const body = document.body;
    if (!body) return;
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    for (const [name, value] of [['position', 'fixed'], ['top', '0'], ['left', '0'], ['opacity', '0']]) {
      area.style.setProperty(name, value);
    }
    body.appendChild(area);
    try {
      area.select();
      execCommand('copy');
    } finally {
      area.remove();
    }
  };

  const copyText = (text) => {
    const clipboard = window.navigator?.clipboard;
    const fallback = () => {
      try {
        copyThroughSelection(text);
      } catch (error) {
        console.error('[Vyre] Failed to copy:', error);
      }
    };
    if (!clipboard || typeof clipboard.writeText !== 'function') {
      fallback();
      return;
    }
    try {
      Promise.resolve(clipboard.writeText(text)).catch(fallback);
    } catch (_) {
      fallback();
    }
  };

  const readClipboardText = () => {
    const clipboard = window.navigator?.clipboard;
    if (!clipboard || typeof clipboard.readText !== 'function') return Promise.reject(new Error('no clipboard reader'));
    try {
      return Promise.resolve(clipboard.readText());
    } catch (error) {
      return Promise.reject(error);
    }
  };

  const insertTextIntoEditableElement = (element, text) => {
    if (typeof text !== 'string' || text === '') return;
    if (execCommand('insertText', text)) return;
    const rangeCapable =
      (isTextInputElement(element) || tagOf(element) === 'TEXTAREA') && typeof element.setRangeText === 'function';
    if (!rangeCapable) return;
    try {
      const length = String(element.value ?? '').length;
      const start = element.selectionStart ?? element.selectionEnd ?? length;
      const end = element.selectionEnd ?? start;
      element.setRangeText(text, start, end, 'end');
      element.dispatchEvent(new Event('input', { bubbles: true }));
    } catch (error) {
      console.error('[Vyre] Failed to insert text:', error);
    }
  };

  const PASTE_FALLBACK_MS = 5000;
  const PLAIN_PASTE_MS = 100;
  let pasteAsPlainText = false;
  let plainPasteTimer = null;
  // { element, armedAt, keyEvent }: the key-down that armed it, so that a key
  // the page took over is never pasted a second time.
  let pasteFallback = null;

  const triggerPasteAsPlainText = () => {
    pasteAsPlainText = true;
    if (plainPasteTimer !== null) clearTimeout(plainPasteTimer);
    plainPasteTimer = setTimeout(() => {
      pasteAsPlainText = false;
      plainPasteTimer = null;
    }, PLAIN_PASTE_MS);
    if (execCommand('paste')) return;
    // An engine that refuses script pastes sends no paste event: read the
    // text ourselves.
    const target = activeElement();
    if (!canPasteIntoEditableElement(target)) return;
    readClipboardText()
      .then((text) => {
        if (activeElement() === target) insertTextIntoEditableElement(target, text);
      })
      .catch(ignore);
  };

  const handlePaste = (event) => {
    pasteFallback = null;
    // A paste that an earlier listener already took is the page's own.
    if (!pasteAsPlainText || event.defaultPrevented) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    let text = '';
    try {
      text = event.clipboardData?.getData('text/plain') ?? '';
    } catch (_) {
      text = '';
    }
    insertTextIntoEditableElement(activeElement(), text);
  };

  const hasSelectedText = () => {
    try {
      return String(window.getSelection?.() ?? '') !== '';
    } catch (_) {
      return false;
    }
  };

  const selectEditableContents = (element) => {
    if (typeof element.select === 'function') {
      element.select();
      return true;
    }
    if (element.isContentEditable !== true) return false;
    const selection = window.getSelection?.();
    if (!selection || typeof document.createRange !== 'function') return false;
    const range = document.createRange();
    range.selectNodeContents(element);
    selection.removeAllRanges();
    selection.addRange(range);
    return true;
  };

  const armPasteFallback = (element, event) => {
    if (!event.repeat) {
      pasteFallback = { element, armedAt: now(), keyEvent: event };
    } else if (pasteFallback && pasteFallback.element === element) {
      pasteFallback.armedAt = now();
      pasteFallback.keyEvent = event;
    }
  };

  const handleClipboardShortcut = (event) => {
    if (!isNonMacDesktop() || !event.isTrusted || !ctrlAlone(event)) return;
    const element = activeElement();
    switch (lowerKey(event)) {
      case 'c':
        // Where the command is refused the engine's own copy still runs.
        if ((isEditableElement(element) || hasSelectedText()) && execCommand('copy')) event.preventDefault();
        break;
      case 'x':
        if (isEditableElement(element) && execCommand('cut')) event.preventDefault();
        break;
      case 'v':
        // The engine's own paste runs: it keeps images, files and rich text.
        if (canPasteIntoEditableElement(element)) armPasteFallback(element, event);
        break;
      case 'a':
        if (isEditableElement(element) && selectEditableContents(element)) event.preventDefault();
        break;
      default:
        break;
    }
  };

  const handlePasteFallbackKeyUp = (event) => {
    if (!isNonMacDesktop() || !event.isTrusted || lowerKey(event) !== 'v') return;
    const armed = pasteFallback;
    pasteFallback = null;
    if (!armed) return;
    if (armed.keyEvent?.defaultPrevented) return;
    if (now() - armed.armedAt > PASTE_FALLBACK_MS) return;
    if (activeElement() !== armed.element || !canPasteIntoEditableElement(armed.element)) return;
    readClipboardText()
      .then((text) => insertTextIntoEditableElement(armed.element, text))
      .catch(ignore);
  };

