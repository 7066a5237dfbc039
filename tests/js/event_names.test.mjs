// The main page script's pure rules: names of link downloads, which links are
// downloads, and the open-address prompt's reading of what the user typed.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createPage } from './support/page.mjs';

const rules = () => {
  const page = createPage({ config: { url: 'https://app.example/' } });
  page.load('every_frame', 'event');
  return page.window.__vyreEventRules;
};

// The timestamp part: an ISO 8601 time whose ":" and "." became "-".
const STAMP = '\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2}-\\d{3}Z';

test('getFilenameFromUrl names a download after its address', () => {
  const { getFilenameFromUrl } = rules();
  const cases = [
    ['https://cdn.example/files/report.pdf', /^report\.pdf$/],
    ['https://cdn.example/files/report.pdf?x=1#top', /^report\.pdf$/],
    ['https://cdn.example/files/annual%20report.pdf', /^annual report\.pdf$/],
    ['https://cdn.example/files/%20spaced%20', /^spaced$/],
    ['https://cdn.example/files/README', /^README$/],
    ['https://cdn.example/%E4%B8%AD%E6%96%87.txt', /^中文\.txt$/],
    // A decoded form that would not be a safe name keeps the encoded one.
    ['https://cdn.example/a%2Fb.zip', /^a%2Fb\.zip$/],
    ['https://cdn.example/a%3Ab.zip', /^a%3Ab\.zip$/],
    ['https://cdn.example/a%0Ab.zip', /^a%0Ab\.zip$/],
    ['https://cdn.example/a%E2%80%8Eb.zip', /^a%E2%80%8Eb\.zip$/],
    ['https://cdn.example/bad%E0%A4%A.zip', /^bad%E0%A4%A\.zip$/],
    ['https://cdn.example/files/', new RegExp(`^download-${STAMP}$`)],
    ['https://cdn.example', new RegExp(`^download-${STAMP}$`)],
    ['https://cdn.example/files/%2E%2E', new RegExp(`^download-${STAMP}$`)],
    ['https://cdn.example/files/%20.%20', new RegExp(`^download-${STAMP}$`)],
    ['https://cdn.example/files/%20..', new RegExp(`^download-${STAMP}$`)],
    ['data:image/png;base64,iVBORw0KGgo=', new RegExp(`^image-${STAMP}\\.png$`)],
    ['data:image/jpeg;base64,/9j/', new RegExp(`^image-${STAMP}\\.jpg$`)],
    ['data:image/svg+xml;utf8,<svg/>', new RegExp(`^image-${STAMP}\\.svg$`)],
    ['DATA:IMAGE/GIF,xyz', new RegExp(`^image-${STAMP}\\.gif$`)],
    ['data:image/,x', new RegExp(`^image-${STAMP}\\.png$`)],
    ['data:text/plain;base64,aGk=', new RegExp(`^download-${STAMP}\\.txt$`)],
    ['data:application/pdf,x', new RegExp(`^download-${STAMP}\\.pdf$`)],
    ['data:application/ld+json,{}', new RegExp(`^download-${STAMP}$`)],
    ['data:text/html,<p>', new RegExp(`^download-${STAMP}\\.html$`)],
    ['data:application/octet-stream,x', new RegExp(`^download-${STAMP}$`)],
    ['data:,hello', new RegExp(`^download-${STAMP}$`)],
    ['not an address', new RegExp(`^download-${STAMP}$`)],
    ['', new RegExp(`^download-${STAMP}$`)],
    [null, new RegExp(`^download-${STAMP}$`)],
    [{ toString() { throw new Error('page code'); } }, new RegExp(`^download-${STAMP}$`)],
  ];
  for (const [url, expected] of cases) {
    assert.match(getFilenameFromUrl(url), expected, String(typeof url === 'object' && url ? 'object' : url));
  }
});

test('the download-link rule: downloadable extensions, query markers and previewable media', () => {
  const { isDownloadableFile, isDownloadRequired } = rules();
  const downloadable = [
    'pdf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'txt', 'rtf', 'odt', 'ods', 'odp', 'pages', 'numbers', 'key',
    'epub', 'mobi', 'zip', 'rar', '7z', 'tar', 'gz', 'gzip', 'bz2', 'xz', 'lzma', 'deb', 'rpm', 'pkg', 'msi', 'exe',
    'dmg', 'apk', 'ipa', 'csv', 'sql', 'db', 'sqlite', 'sh', 'bat', 'ps1', 'ttf', 'otf', 'woff', 'woff2', 'eot', 'ai',
    'psd', 'sketch', 'fig', 'xd', 'iso', 'img', 'bin', 'torrent', 'jar', 'war', 'indd', 'fla', 'swf', 'raw',
  ];
  assert.equal(downloadable.length, 61);
  for (const ext of downloadable) {
    assert.equal(isDownloadableFile(`https://cdn.example/file.${ext}`), true, ext);
    assert.equal(isDownloadableFile(`https://cdn.example/FILE.${ext.toUpperCase()}`), true, `${ext} upper case`);
  }

  const cases = [
    // Web formats and previewable media are pages, not downloads.
    ['https://cdn.example/data.json', false],
    ['https://cdn.example/app.js', false],
    ['https://cdn.example/index.html', false],
    ['https://cdn.example/photo.png', false],
    ['https://cdn.example/movie.mp4', false],
    ['https://cdn.example/song.m4a', false],
    // Query markers, whatever the extension, except for previewable media.
    ['https://cdn.example/get?download', true],
    ['https://cdn.example/page.html?attachment=1', true],
    ['https://cdn.example/photo.png?download=1', false],
    ['https://cdn.example/get?Download=1', false],
    ['https://cdn.example/get?x=download', false],
    // Path words are no sign; the extension is after the path's last dot.
    ['https://cdn.example/downloads/releases/latest', false],
    ['https://cdn.example/v1.2/zip', false],
    ['https://cdn.example/archive.zip?x=1#y', true],
    ['https://cdn.example/page#file.zip', false],
    ['https://cdn.example/?file=a.zip', false],
    // Malformed input.
    ['cdn.example/file.zip', false],
    ['http://[broken/file.zip', false],
    ['', false],
    [undefined, false],
    [42, false],
  ];
  for (const [url, expected] of cases) assert.equal(isDownloadableFile(url), expected, String(url));

  const required = [
    ['https://cdn.example/page', 'report.pdf', true],
    ['https://cdn.example/page', '', false],
    ['https://cdn.example/page', null, false],
    ['https://cdn.example/a.zip', null, true],
    ['blob:https://app.example/1', 'x.bin', true],
    ['not an address', 'named', true],
  ];
  for (const [url, download, expected] of required) {
    assert.equal(isDownloadRequired(url, download), expected, `${url} ${download}`);
  }
});

test('the open-address prompt reads an http(s) address or nothing', () => {
  const { parseOpenUrlInput } = rules();
  const cases = [
    ['https://mail.example/verify?token=abc', 'https://mail.example/verify?token=abc'],
    ['  HTTP://Example.COM/Path  ', 'http://example.com/Path'],
    ['example.com', 'https://example.com/'],
    ['docs.example.com:8443/a/b?c=d#e', 'https://docs.example.com:8443/a/b?c=d#e'],
    ['localhost:3000', 'https://localhost:3000/'],
    ['LOCALHOST/app', 'https://localhost/app'],
    ['[::1]:8080/x', 'https://[::1]:8080/x'],
    ['127.0.0.1:9000', 'https://127.0.0.1:9000/'],
    ['example.com:abc', null],
    ['example.com:', null],
    ['example.com:80x/a', null],
    ['example.com:99999', null],
    ['intranet', null],
    ['intranet/path.html', null],
    ['exa mple.com', null],
    ['https://exa mple.com', null],
    ['ftp://files.example/x', null],
    ['javascript://example.com/%0Aalert(1)', null],
    ['file:///etc/passwd', null],
    ['mailto:someone@example.com', null],
    ['http://', null],
    ['', null],
    ['   ', null],
    [null, null],
    [undefined, null],
    [123, null],
  ];
  for (const [input, expected] of cases) assert.equal(parseOpenUrlInput(input), expected, String(input));
});
