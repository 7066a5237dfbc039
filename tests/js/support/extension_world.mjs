// The extension API as the build joins it (the parts its list names), and
// a vm world to run it in, whose channel to native code answers as a test
// says.
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const PARTS_DIR = 'src/app/extensions/scripts/extension_api/';
export const apiSource = readFileSync(PARTS_DIR + 'parts', 'utf8').split('\n')
  .filter((line) => /^[a-z0-9_]+$/.test(line))
  .map((name) => readFileSync(PARTS_DIR + name + '.js', 'utf8')).join('');

// Objects of the world's realm, compared as plain data.
export const plain = (v) => (v === undefined ? v : JSON.parse(JSON.stringify(v)));

// `info` is what native code tells the API of its extension; `reply(request)`
// gives the native answer's text, or throws for none. With `post` false the
// world has no channel. Every request is kept in `sent`.
export const extensionWorld = ({ info, reply, post = true, globals = {} }) => {
  const sent = [];
  const context = { console, JSON, Promise, setTimeout, ...globals };
  context.globalThis = context;
  if (post) {
    context.__vyreExtensionPost = (text, callback) => {
      const request = JSON.parse(text);
      sent.push(request);
      queueMicrotask(() => {
        try { callback(reply(request), ''); } catch (error) { callback(null, String(error.message)); }
      });
    };
  }
  vm.createContext(context);
  vm.runInContext(`(${apiSource})(${JSON.stringify(info)})`, context);
  return { w: context, sent };
};
