// The page's conversions: the program's own command-line conversions
// ("velmora COMMAND IN OUT"), run in this worker on a copy of the working
// folder, so that they write exactly what the command line writes and leave
// the editor's drawing alone. A message {id, command, input, output, folder,
// files: [[name, bytes]]} is answered with {id, status, message, files}:
// the output file, or every file of the output folder, as [name, bytes].
// A classic worker, since the program's script is no module; the folder's
// helpers are the page's own module.
'use strict';

const WORK = '/copy';  // the worker's copy of the working folder, in its memory
let errors = [];
let started = null;

function start() {
  if (started) return started;
  started = Promise.all([import('./folder.js'), new Promise((resolve) => {
    self.Module = {
      print: () => {},
      printErr: (text) => { errors.push(text); },
      onRuntimeInitialized: resolve,
    };
    importScripts('velmora.js');
  })]).then(([folder]) => folder);
  return started;
}

function withStrings(M, texts, use) {
  const pointers = texts.map((t) => {
    const size = M.lengthBytesUTF8(t) + 1, p = M._malloc(size);
    M.stringToUTF8(t, p, size);
    return p;
  });
  try { return use(...pointers); } finally { pointers.forEach((p) => M._free(p)); }
}

self.onmessage = async (e) => {
  const { id, command, input, output, folder, files } = e.data;
  const tree = await start();
  const M = self.Module, FS = M.FS;
  if (!FS.analyzePath(WORK).exists) FS.mkdir(WORK);
  FS.chdir('/');
  tree.removeTree(FS, WORK);
  for (const [name, bytes] of files) tree.writeWithParents(FS, WORK + '/' + name, bytes);
  FS.chdir(WORK);
  errors = [];
  let status = -1;
  try {
    status = withStrings(M, [command, input, output], (c, i, o) => M._velmora_web_convert(c, i, o));
  } catch (err) {
    errors.push(String(err && err.message ? err.message : err) || "the conversion stopped");
    console.error(err);
  }
  let made = [];
  try {
    const path = WORK + '/' + output;
    if (status === 0) made = folder ? tree.filesBelow(FS, path) : [[output, FS.readFile(path)]];
  } catch (err) {
    status = -1;
  }
  const message = errors.join(' ').replace(/^velmora: /, '').replace(/\n/g, ' ');
  self.postMessage({ id, status, message, files: made });
};
