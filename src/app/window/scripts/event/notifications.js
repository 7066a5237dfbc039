  // ---- Notifications and badge ----

  const FOCUS_CLICK_WINDOW_MS = 60000;
  const MAX_TRACKED_NOTIFICATIONS = 200;
  const MAX_BADGE_COUNT = 99999;
  const BADGE_DOT = '\u2022';
  const BADGE_COUNT_ERROR = 'Badge count must be a finite number.';
  const NOTIFICATION_FIELDS = [
    'title', 'body', 'tag', 'data', 'dir', 'lang', 'silent', 'requireInteraction', 'timestamp', 'icon',
  ];
  const NOTIFICATION_HANDLER_TYPES = ['click', 'close', 'show', 'error'];
  const NOTIFICATION_DIRECTIONS = new Set(['auto', 'ltr', 'rtl']);
  const NOTIFICATION_PERMISSIONS = new Set(['granted', 'denied', 'default']);

  // Taken before the page's scripts run: a site may seed its own.
  const random = Math.random;

  // A page value as text, the way the engine converts it; one that cannot be
  // converted (a symbol, a throwing toString) is the empty text.
  const pageText = (value) => {
    try {
      return typeof value === 'string' ? value : `${value}`;
    } catch (_) {
      return '';
    }
  };

  const SCHEME = /^[a-zA-Z][a-zA-Z0-9+.-]*:/;

  // An icon the page names resolves like any relative address in its document:
  // against the base address, which a <base> element may move away from the
  // location. An address with a scheme goes as given; one that cannot be
  // resolved is no icon.
  const resolveNotificationIcon = (icon, baseAddress) => {
    const text = icon === undefined || icon === null ? '' : pageText(icon);
    if (text === '') return '';
    if (SCHEME.test(text)) return text;
    if (typeof baseAddress !== 'string') return '';
    return parseUrl(text, baseAddress)?.href ?? '';
  };

  // Null and undefined options count as absent; so does one whose getter throws.
  const readOption = (options, name) => {
    try {
      const value = options[name];
      return value === null ? undefined : value;
    } catch (_) {
      return undefined;
    }
  };

  const readTimestamp = (value, fallback) => {
    if (value === undefined) return fallback;
    let number = NaN;
    try {
      number = Number(value);
    } catch (_) {
      number = NaN;
    }
    return Number.isFinite(number) && number >= 0 ? Math.floor(number) : fallback;
  };

  // A notification's fields from the page's arguments, as plain data; `now` is
  // the time stamp when the page gives none.
  const notificationFields = (title, options, { baseAddress, now: time } = {}) => {
    const given = options !== null && (typeof options === 'object' || typeof options === 'function') ? options : {};
    const option = (name) => readOption(given, name);
    const textOption = (name, fallback) => {
      const value = option(name);
      return value === undefined ? fallback : pageText(value);
    };
    const dir = textOption('dir', 'auto');
    return {
      title: title === undefined ? '' : pageText(title),
      body: textOption('body', ''),
      tag: textOption('tag', ''),
      data: option('data') ?? null,
      dir: NOTIFICATION_DIRECTIONS.has(dir) ? dir : 'auto',
      lang: textOption('lang', ''),
      silent: Boolean(option('silent')),
      requireInteraction: Boolean(option('requireInteraction')),
      timestamp: readTimestamp(option('timestamp'), typeof time === 'number' ? time : 0),
      icon: resolveNotificationIcon(option('icon'), baseAddress),
    };
  };

  // Only letters, digits and "-": the characters the native side accepts.
  const notificationId = (sequence, fraction) => {
    let digits = '';
    if (typeof fraction === 'number' && fraction >= 0 && fraction < 1) {
      const text = fraction.toString(36);
      const dot = text.indexOf('.');
      digits = dot < 0 ? '' : text.slice(dot + 1, dot + 9).replace(/[^0-9a-z]/g, '');
    }
    return `vyre-${sequence}-${digits}`;
  };

  // What a setAppBadge call asks of the native side, and whether the page
  // takes the badge over; or the error it rejects with.
  const appBadgeRequest = (count) => {
    if (count === undefined) return { cmd: 'set_dock_badge_label', args: { label: BADGE_DOT }, pageManaged: true };
    if (typeof count !== 'number' || !Number.isFinite(count)) return { error: BADGE_COUNT_ERROR };
    const whole = Math.floor(count);
    if (whole <= 0) return { cmd: 'clear_dock_badge', args: undefined, pageManaged: false };
    return { cmd: 'set_dock_badge', args: { count: Math.min(whole, MAX_BADGE_COUNT) }, pageManaged: true };
  };

  // Bridge state; it belongs to the document, so a new page starts afresh.
  let notificationPermission = 'granted';
  let pageManagedBadge = false;
  let autoBadgeActive = false;
  const liveNotifications = new Map(); // id -> notification, in creation order
  let notifSeq = 0;
  let pendingFocusClick = null; // { id, raisedAt }
  let interactionSeq = 0;

  // Per notification: { id, fields, handlers: type -> { handler, listener } }.
  const notificationRecords = new WeakMap();

  // The engine's own event functions, taken at install: a page that replaces
  // them on the prototype must not break delivery.
  let engineEvents = null;

  const documentBase = () => {
    try {
      const base = document.baseURI;
      return typeof base === 'string' && base !== '' ? base : pageAddress();
    } catch (_) {
      return pageAddress();
    }
  };

  // When the engine cannot tell, the page counts as in the background.
  const documentHasFocus = () => {
    try {
      return typeof document.hasFocus === 'function' && document.hasFocus() === true;
    } catch (_) {
      return false;
    }
  };

  const replyFlag = (reply, name) => {
    try {
      return reply !== null && typeof reply === 'object' && reply[name] === true;
    } catch (_) {
      return false;
    }
  };

  const fireNotificationEvent = (notification, type) => {
    try {
      engineEvents.dispatch.call(notification, new engineEvents.Event(type));
    } catch (error) {
      console.error(`[Vyre] Failed to send the notification ${type} event:`, error);
    }
  };

  const withdrawNotification = (id) => {
    invoke('close_notification', { id }).catch((error) =>
      console.error('[Vyre] Failed to withdraw notification:', error),
    );
  };

  const forgetNotification = (id) => {
    liveNotifications.delete(id);
    if (pendingFocusClick && pendingFocusClick.id === id) pendingFocusClick = null;
  };

  const closeNotification = (notification) => {
    const record = notificationRecords.get(notification);
    if (!record || liveNotifications.get(record.id) !== notification) return;
    forgetNotification(record.id);
    withdrawNotification(record.id);
    // A close handler that raises a notification with the same tag then runs
    // after the replacement under way has finished.
    setTimeout(() => fireNotificationEvent(notification, 'close'), 0);
  };

  const clickNotification = (id) => {
    const notification = typeof id === 'string' ? liveNotifications.get(id) : undefined;
    if (!notification) return false;
    pendingFocusClick = null;
    fireNotificationEvent(notification, 'click');
    return true;
  };

  const sendBadgeCommand = (cmd, args) => invoke(cmd, args).then(ignore, ignore);

  const raiseAutomaticBadge = () => {
    if (pageManagedBadge) return;
    autoBadgeActive = true;
    sendBadgeCommand('increment_dock_badge');
  };

  const onNotificationDelivered = (notification, id, raised, outcome) => {
    if (liveNotifications.get(id) !== notification) {
      // The close may have reached the native side before the delivery did.
      withdrawNotification(id);
      return;
    }
    const unread = interactionSeq === raised.interaction;
    if (replyFlag(outcome, 'suppressed')) {
      forgetNotification(id);
      // The window that showed the copy counted it; reading here must clear it.
      if (unread && !pageManagedBadge) autoBadgeActive = true;
      return;
    }
    if (unread && notifSeq === raised.sequence && raised.background && !replyFlag(outcome, 'nativeClick')) {
      pendingFocusClick = { id, raisedAt: raised.raisedAt };
    }
    fireNotificationEvent(notification, 'show');
    if (unread) raiseAutomaticBadge();
  };

  const onNotificationFailed = (notification, id, error) => {
    if (liveNotifications.get(id) !== notification) return;
    forgetNotification(id);
    console.error('[Vyre] Failed to show notification:', error);
    fireNotificationEvent(notification, 'error');
  };

  const raiseNotification = (notification, title, options) => {
    notifSeq += 1;
    const sequence = notifSeq;
    const id = notificationId(sequence, random());
    const fields = notificationFields(title, options, { baseAddress: documentBase(), now: now() });
    notificationRecords.set(notification, { id, fields, handlers: new Map() });

    if (fields.tag !== '') {
      for (const other of [...liveNotifications.values()]) {
        if (notificationRecords.get(other).fields.tag === fields.tag) closeNotification(other);
      }
    }
    liveNotifications.set(id, notification);
    while (liveNotifications.size > MAX_TRACKED_NOTIFICATIONS) {
      closeNotification(liveNotifications.values().next().value);
    }

    const raised = { background: !documentHasFocus(), raisedAt: now(), interaction: interactionSeq, sequence };
    // A reply to an older notification may still arrive; it must not take this.
    pendingFocusClick = null;
    const { body, icon, silent } = fields;
    invoke('send_notification', { params: { id, title: fields.title, body, icon, silent } })
      .then(
        (outcome) => onNotificationDelivered(notification, id, raised, outcome),
        (error) => onNotificationFailed(notification, id, error),
      )
      .catch((error) => console.error('[Vyre] Failed to handle the notification reply:', error));
  };

  const setNotificationHandler = (notification, type, value) => {
    const record = notificationRecords.get(notification);
    if (!record) return;
    const previous = record.handlers.get(type);
    if (previous) {
      engineEvents.removeListener.call(notification, type, previous.listener);
      record.handlers.delete(type);
    }
    if (typeof value !== 'function') return;
    // A listener of its own, so that the same function added with
    // addEventListener stays when the handler is cleared.
    const listener = function handler(event) {
      if (value.call(this, event) === false) event.preventDefault();
    };
    record.handlers.set(type, { handler: value, listener });
    engineEvents.addListener.call(notification, type, listener);
  };

  const defineMethod = (target, name, fn) => {
    Object.defineProperty(target, name, { value: fn, writable: true, enumerable: true, configurable: true });
  };

  // Where the engine cannot construct an event target directly, a document
  // fragment carrying the class's prototype keeps native event handling.
  const makeEventTargetFactory = (EventTargetClass) => {
    try {
      new EventTargetClass();
      return () => new EventTargetClass();
    } catch (_) {
      if (typeof document.createDocumentFragment !== 'function') return null;
      return () => document.createDocumentFragment();
    }
  };

  const createNotificationClass = (EventTargetClass) => {
    const newTarget = makeEventTargetFactory(EventTargetClass);
    if (!newTarget) return null;

    function VyreNotification(title, options) {
      const notification = newTarget();
      Object.setPrototypeOf(notification, new.target ? new.target.prototype : VyreNotification.prototype);
      try {
        raiseNotification(notification, title, options);
      } catch (error) {
        console.error('[Vyre] Failed to raise notification:', error);
      }
      return notification;
    }
    Object.setPrototypeOf(VyreNotification, EventTargetClass);
    VyreNotification.prototype = Object.create(EventTargetClass.prototype, {
      constructor: { value: VyreNotification, writable: true, enumerable: false, configurable: true },
    });
    const proto = VyreNotification.prototype;

    for (const name of NOTIFICATION_FIELDS) {
      Object.defineProperty(proto, name, {
        get() {
          const record = notificationRecords.get(this);
          return record ? record.fields[name] : undefined;
        },
        enumerable: true,
        configurable: true,
      });
    }
    for (const type of NOTIFICATION_HANDLER_TYPES) {
      Object.defineProperty(proto, `on${type}`, {
        get() {
          return notificationRecords.get(this)?.handlers.get(type)?.handler ?? null;
        },
        set(value) {
          setNotificationHandler(this, type, value);
        },
        enumerable: true,
        configurable: true,
      });
    }
    defineMethod(proto, 'close', function close() {
      closeNotification(this);
    });

    Object.defineProperty(VyreNotification, 'permission', {
      get: () => notificationPermission,
      set: (value) => {
        if (typeof value === 'string' && NOTIFICATION_PERMISSIONS.has(value)) notificationPermission = value;
      },
      enumerable: true,
      configurable: true,
    });
    defineMethod(VyreNotification, 'requestPermission', function requestPermission(callback) {
      const permission = notificationPermission;
      if (typeof callback === 'function') {
        try {
          callback(permission);
        } catch (error) {
          console.error('[Vyre] Notification permission callback failed:', error);
        }
      }
      return Promise.resolve(permission);
    });
    return VyreNotification;
  };

  const setAppBadge = function setAppBadge(count) {
    const request = appBadgeRequest(count);
    if (request.error) return Promise.reject(new TypeError(request.error));
    pageManagedBadge = request.pageManaged;
    autoBadgeActive = false;
    return sendBadgeCommand(request.cmd, request.args);
  };

  const clearAppBadge = function clearAppBadge() {
    pageManagedBadge = false;
    autoBadgeActive = false;
    return sendBadgeCommand('clear_dock_badge');
  };

  // Only the user's own clicks and keys count: a page's scripted click is no
  // sign that anyone read anything.
  const noteInteraction = (event) => {
    if (!event || event.isTrusted !== true) return;
    interactionSeq += 1;
    pendingFocusClick = null;
    if (!pageManagedBadge && autoBadgeActive) {
      autoBadgeActive = false;
      sendBadgeCommand('clear_dock_badge');
    }
  };

  // Stands in for a click on platforms that report none: the user came back
  // soon after the newest notification and did nothing else first.
  const noteWindowFocus = (event) => {
    if (!event || event.isTrusted !== true || event.target !== window) return;
    interactionSeq += 1;
    const pending = pendingFocusClick;
    pendingFocusClick = null;
    if (pending && now() - pending.raisedAt <= FOCUS_CLICK_WINDOW_MS) clickNotification(pending.id);
  };

  const replaceGlobal = (target, name, value) => {
    try {
      Object.defineProperty(target, name, { value, writable: true, enumerable: false, configurable: true });
    } catch (error) {
      console.warn(`[Vyre] Keeping the page's own ${name}:`, error);
    }
  };

  // At document start, so that a site testing for the APIs in its first
  // scripts already finds them.
  const installNotificationBridge = () => {
    try {
      const EventTargetClass = window.EventTarget;
      const EventClass = window.Event;
      if (!hasInvoke() || typeof EventTargetClass !== 'function' || typeof EventClass !== 'function') return;
      const targetProto = EventTargetClass.prototype;
      engineEvents = {
        Event: EventClass,
        addListener: targetProto.addEventListener,
        removeListener: targetProto.removeEventListener,
        dispatch: targetProto.dispatchEvent,
      };
      const VyreNotification = createNotificationClass(EventTargetClass);
      if (VyreNotification) replaceGlobal(window, 'Notification', VyreNotification);
      replaceGlobal(window, '__vyreNotificationClick', function __vyreNotificationClick(id) {
        return clickNotification(id);
      });
      const nav = window.navigator;
      if (nav) {
        replaceGlobal(nav, 'setAppBadge', setAppBadge);
        replaceGlobal(nav, 'clearAppBadge', clearAppBadge);
      }
      document.addEventListener('click', noteInteraction, true);
      document.addEventListener('keydown', noteInteraction, true);
      window.addEventListener('focus', noteWindowFocus);
    } catch (error) {
      console.error('[Vyre] Failed to set up notifications:', error);
    }
  };

