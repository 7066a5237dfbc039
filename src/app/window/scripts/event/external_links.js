  // ---- External links and downloads ----

  const handleExternalLink = (url) => {
    if (isSpecialDownload(url)) {
      console.warn('[Vyre] Cannot open special URL with shell:', url);
      return;
    }
    invoke('plugin:opener|open_url', { url }).catch((error) =>
      console.error('[Vyre] Failed to open URL with opener:', url, error),
    );
  };

  // The hidden links this script clicks itself; the click router lets them be.
  const nativeDownloadAnchors = new WeakSet();

  const triggerNativeDownload = (url, filename) => {
    const body = document.body;
    if (!body) return;
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.setAttribute('download', typeof filename === 'string' ? filename : '');
    anchor.style.setProperty('display', 'none');
    nativeDownloadAnchors.add(anchor);
    body.appendChild(anchor);
    try {
      anchor.click();
    } finally {
      anchor.remove();
    }
  };

  const COMMAND_NOT_ALLOWED = /^(?:Command )?download_file not allowed\b/;

  const hasPageOrigin = (address) => {
    const url = parseUrl(addressText(address));
    const page = parseUrl(pageAddress());
    return !!url && !!page && url.origin !== 'null' && url.origin === page.origin;
  };

  const downloadFile = (url, filename) => {
    if (window.vyreNativeDownloads === true && (isSpecialDownload(url) || hasPageOrigin(url))) {
      triggerNativeDownload(url, filename);
      return;
    }
    const params = {
      url,
      filename,
      language: getUserLanguage(),
      user_agent: String(window.navigator?.userAgent ?? ''),
      page_url: pageAddress(),
    };
    invoke('download_file', { params }).catch((error) => {
      if (COMMAND_NOT_ALLOWED.test(errorText(error))) {
        triggerNativeDownload(url, filename);
        return;
      }
      console.error('[Vyre] Failed to download file:', filename, error);
      const chinese = isChineseLanguage(getUserLanguage());
      console.error(chinese ? `[Vyre] 下载失败: ${filename}` : `[Vyre] Download failed: ${filename}`);
    });
  };

