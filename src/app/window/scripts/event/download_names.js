  // ---- Downloads and file names ----

  const DOWNLOADABLE_FILE_EXTENSIONS = new Set([
    // documents
    'pdf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'txt', 'rtf', 'odt', 'ods', 'odp', 'pages', 'numbers',
    'key', 'epub', 'mobi',
    // archives and installers
    'zip', 'rar', '7z', 'tar', 'gz', 'gzip', 'bz2', 'xz', 'lzma', 'deb', 'rpm', 'pkg', 'msi', 'exe', 'dmg', 'apk',
    'ipa',
    // data
    'csv', 'sql', 'db', 'sqlite',
    // scripts
    'sh', 'bat', 'ps1',
    // fonts
    'ttf', 'otf', 'woff', 'woff2', 'eot',
    // design
    'ai', 'psd', 'sketch', 'fig', 'xd',
    // system
    'iso', 'img', 'bin', 'torrent', 'jar', 'war', 'indd', 'fla', 'swf', 'raw',
  ]);

  const PREVIEWABLE_MEDIA_EXTENSIONS = new Set([
    'png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'tiff', 'tif', 'avif', 'heic', 'heif',
    'mp4', 'webm', 'mov', 'm4v', 'mkv', 'avi', 'ogv', 'mp3', 'wav', 'ogg', 'flac', 'aac', 'm4a',
  ]);

  // Words such as assets, files or download in a path are no sign of a download.
  const DOWNLOAD_PATH_PATTERNS = [];

  const DATA_URL_EXTENSIONS = {
    pdf: 'pdf', zip: 'zip', csv: 'csv', json: 'json', plain: 'txt', xml: 'xml', html: 'html',
  };

  const addressText = (url) => {
    try {
      return typeof url === 'string' ? url : String(url);
    } catch (_) {
      return '';
    }
  };

  const isSpecialDownload = (url) => {
    const text = addressText(url);
    return text.startsWith('blob') || text.startsWith('data');
  };

  const shouldBypassVyreLinkHandling = (raw) => {
    if (typeof raw !== 'string') return false;
    const text = raw.trim().toLowerCase();
    return text.startsWith('javascript:') || text.startsWith('#');
  };

  const urlExtension = (url) => {
    const path = url.pathname.toLowerCase();
    const dot = path.lastIndexOf('.');
    return dot < 0 ? '' : path.slice(dot + 1);
  };

  const isPreviewableMedia = (address) => {
    const url = parseUrl(addressText(address));
    return !!url && PREVIEWABLE_MEDIA_EXTENSIONS.has(urlExtension(url));
  };

  const isDownloadableFile = (address) => {
    const url = parseUrl(addressText(address));
    if (!url) return false;
    const extension = urlExtension(url);
    if (PREVIEWABLE_MEDIA_EXTENSIONS.has(extension)) return false;
    if (url.searchParams.has('download') || url.searchParams.has('attachment')) return true;
    if (DOWNLOADABLE_FILE_EXTENSIONS.has(extension)) return true;
    const path = url.pathname.toLowerCase();
    return DOWNLOAD_PATH_PATTERNS.some((fragment) => path.includes(fragment));
  };

  const hasDownloadName = (download) => typeof download === 'string' && download !== '';

  const isDownloadRequired = (address, download) => hasDownloadName(download) || isDownloadableFile(address);

  const fileTimestamp = () => new Date().toISOString().replace(/[:.]/g, '-');

  const UNSAFE_NAME_CHARACTERS = /[\\/:*?"<>|\p{Cc}\p{Cf}]/u;

  const dataUrlFilename = (text, stamp) => {
    const mediaType = text.slice(5).split(/[;,]/, 1)[0].toLowerCase();
    const slash = mediaType.indexOf('/');
    const subtype = slash < 0 ? '' : mediaType.slice(slash + 1).split('+', 1)[0];
    if (mediaType.startsWith('image/')) {
      const extension = subtype === '' ? 'png' : subtype === 'jpeg' ? 'jpg' : subtype;
      return `image-${stamp}.${extension}`;
    }
    const known = Object.prototype.hasOwnProperty.call(DATA_URL_EXTENSIONS, subtype);
    const mapped = known ? DATA_URL_EXTENSIONS[subtype] : null;
    return mapped ? `download-${stamp}.${mapped}` : `download-${stamp}`;
  };

  const getFilenameFromUrl = (address) => {
    const stamp = fileTimestamp();
    const text = addressText(address);
    if (text.slice(0, 5).toLowerCase() === 'data:') return dataUrlFilename(text, stamp);
    const url = parseUrl(text);
    if (!url) return `download-${stamp}`;
    const segments = url.pathname.split('/');
    const segment = segments[segments.length - 1];
    let decoded = null;
    try {
      decoded = decodeURIComponent(segment);
    } catch (_) {
      decoded = null;
    }
    let name = (decoded !== null && !UNSAFE_NAME_CHARACTERS.test(decoded) ? decoded : segment).trim();
    if (name === '.' || name === '..') name = '';
    return name === '' ? `download-${stamp}` : name;
  };

