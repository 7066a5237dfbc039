  // ---- Start-up ----

  const protocolLinkListener = (event) => {
    policyGlobals.handleProtocolLinkClick?.(event, handleExternalLink);
  };

  const onContentLoaded = () => {
    try {
      applyDefaultZoom();
      if (config().disabled_web_shortcuts !== true) {
        document.addEventListener('keydown', handleWindowFullscreenShortcut, true);
        document.addEventListener('keydown', handleWebShortcut);
        window.addEventListener('keydown', handleWindowShortcut);
      }
      document.addEventListener('keydown', handleClipboardShortcut, true);
      document.addEventListener('keyup', handlePasteFallbackKeyUp, true);
      document.addEventListener('keydown', handleInputMethodKey, true);

      setUpDragStrip();

      document.addEventListener('click', detectAnchorElementClick, true);
      window.addEventListener('click', protocolLinkListener);
      window.addEventListener('click', openUnhandledBlankLink);
      document.addEventListener('auxclick', handleMiddleClick, true);
      installWindowOpen();
      installFrameLinkOpener();
    } catch (error) {
      console.error('[Vyre] Failed to set up the page:', error);
    }
  };

  window.zoomIn = zoomIn;
  window.zoomOut = zoomOut;
  window.setZoom = setZoom;
  window.triggerPasteAsPlainText = triggerPasteAsPlainText;
  installNotificationBridge();

  // The page's own paste listeners come later than this one, so a paste the
  // page handles itself still disarms the key-up fallback.
  window.addEventListener('paste', handlePaste, true);
  window.addEventListener('message', handleFrameMessage);
  window.addEventListener('pagehide', () => {
    frameLinkQueue = [];
  });
  if (isMac()) deferWindowClose();

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', onContentLoaded, { once: true });
  } else {
    onContentLoaded();
  }

  // The rules the routing applies, for the program's own tests and tools.
  Object.defineProperty(window, '__vyreEventRules', {
    value: Object.freeze({
      getFilenameFromUrl,
      isDownloadableFile,
      isDownloadRequired,
      parseOpenUrlInput,
      classifyLinkClick,
      classifyLateLink,
      classifyWindowOpen,
      frameLinkAddress,
      frameLinkOpensExternally,
      resolveNotificationIcon,
      notificationFields,
      notificationId,
      appBadgeRequest,
      isMac,
      hasImmersiveHeader,
    }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
