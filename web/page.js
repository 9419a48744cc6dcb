// The page around the editor: the working folder in the browser's storage
// (storage.js), the screen (screen.js), the file panel (panel.js), the
// program's runs (editor.js), working offline, the help and its sheet of
// keys, and window.velmora for scripts and tests. The program itself
// (velmora.js) is loaded at the end.
import { closePrintout, feed, open, programCalls, ready, run, screenPixels } from './editor.js';
import { freeName, namesBelow, readAnyCase as readNameAnyCase, writeWithParents } from './folder.js';
import { showFiles, start as startPanel, writeBack } from './panel.js';
import * as screen from './screen.js';
import { page } from './state.js';
import { FolderKeeper, isRecoveryFile } from './storage.js';

const FOLDER = '/velmora';       // the working folder
const LIBRARY = '/library';      // the starter library, loaded with the program
const el = (id) => document.getElementById(id);
const say = (text) => page.say(text);

// --- The working folder.

function pathOf(name) {
  const parts = String(name).split('/').filter((p) => p !== '' && p !== '.');
  if (parts.length === 0 || parts.some((p) => p === '..')) return null;
  return FOLDER + '/' + parts.join('/');
}

function readFile(name) {
  const path = pathOf(name);
  if (!page.module || !path) return null;
  try {
    if (!page.module.FS.isFile(page.module.FS.stat(path).mode)) return null;
    return page.module.FS.readFile(path);
  } catch (e) {
    return null;
  }
}

function writeFile(name, bytes) {
  const path = pathOf(name);
  if (!path) throw new Error('not a name in the working folder: ' + name);
  writeWithParents(page.module.FS, path, bytes);
  page.keeper.soon();
}

function listFiles() { return page.module ? namesBelow(page.module.FS, FOLDER) : []; }

function readAnyCase(name) { return page.module ? readNameAnyCase(page.module.FS, FOLDER, name) : null; }

Object.assign(page, {
  pathOf, readFile, writeFile, listFiles, readAnyCase, isRecoveryFile,
  removeFile(name) {
    try { page.module.FS.unlink(pathOf(name)); } catch (e) { /* gone already */ }
    page.keeper.soon();
  },
  screen,
});

// The absolute, tidied form of a path the program names.
function absolutePath(FS, path) {
  const parts = [];
  const whole = String(path).startsWith('/') ? String(path) : FS.cwd() + '/' + path;
  for (const part of whole.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') parts.pop();
    else parts.push(part);
  }
  return '/' + parts.join('/');
}

function insideFolder(FS, path) {
  const full = absolutePath(FS, path);
  return full === FOLDER || full.startsWith(FOLDER + '/');
}

// Only the working folder is kept: a file made anywhere else (a save as
// "../NAME" or "/NAME") would vanish with the page, so the program is
// refused it as a file that cannot be created is refused.
function keepWritesInFolder(FS) {
  const EACCES = 2;
  const writes = (flags) => typeof flags === 'string' ? flags !== 'r' : (flags & (3 | 64 | 512)) !== 0;
  const guard = (name, check) => {
    const original = FS[name];
    FS[name] = function (...args) {
      if (check(...args)) throw new FS.ErrnoError(EACCES);
      return original.apply(this, args);
    };
  };
  const outside = (path) => typeof path === 'string' && !insideFolder(FS, path);
  guard('open', (path, flags) => outside(path) && writes(flags === undefined ? 0 : flags));
  guard('mkdir', (path) => outside(path));
  guard('rename', (from, to) => outside(from) || outside(to));
}

// Every change of the folder goes to the storage at once; the editor's
// first save asks the browser to keep it. The editor saves through a
// temporary renamed over the file (the panel's own writes and renames are
// no saves of the editor's; its recovery file is none either).
function watchWrites(FS) {
  keepWritesInFolder(FS);
  const saved = (path) => page.running && !page.panelRenaming && typeof path === 'string' &&
                          insideFolder(FS, path) && !absolutePath(FS, path).split('/').pop().startsWith('.');
  for (const name of ['close', 'unlink', 'rename', 'mkdir', 'rmdir']) {
    const original = FS[name];
    FS[name] = function (...args) {
      const result = original.apply(this, args);
      // Only a file opened for writing changes anything when it is closed.
      const stream = name === 'close' ? args[0] : null;
      if (name !== 'close' || (stream && (stream.flags & 3) !== 0)) {
        if (name === 'rename' && saved(args[1])) {
          page.keeper.askToLast();
          const full = absolutePath(FS, args[1]);
          writeBack(full.slice(FOLDER.length + 1), FS.readFile(full));
        }
        page.keeper.soon().then(showFiles);
      }
      return result;
    };
  }
}

function isEmptyFolder(FS, dir) { return namesBelow(FS, dir).length === 0; }

// On the first start the folder gets the starter library and the example.
function seedFolder(FS) {
  if (!isEmptyFolder(FS, FOLDER)) return;
  for (const sub of ['defiles', 'diagrams']) {
    for (const entry of FS.readdir(LIBRARY + '/' + sub)) {
      if (entry === '.' || entry === '..') continue;
      writeWithParents(FS, FOLDER + '/' + sub + '/' + entry, FS.readFile(LIBRARY + '/' + sub + '/' + entry));
    }
  }
  for (const entry of FS.readdir(LIBRARY)) {
    if (/\.sch$/i.test(entry)) FS.writeFile(FOLDER + '/' + entry, FS.readFile(LIBRARY + '/' + entry));
  }
}

// --- Unsaved changes: closing the tab asks the browser's own question first.
window.addEventListener('beforeunload', (e) => {
  if (!page.running || !document.title.endsWith(' *')) return;
  e.preventDefault();
  e.returnValue = '';
});
window.addEventListener('pagehide', () => { if (page.keeper) page.keeper.leave(); });

// --- Over the screen, and the help.

function startControls() {
  // The message of the end goes with it.
  el('restart').addEventListener('click', () => { say(''); run(''); });
  el('printout-close').addEventListener('click', closePrintout);
  // The printed page is a dialog: Escape closes it, as it does the editor's own.
  el('printout').addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    closePrintout();
  });
  el('printout-print').addEventListener('click', () => window.print());
  el('printout-download').addEventListener('click', () => {
    say('Offered ' + el('printout-download').download + ' for download.');
  });

  // The help can be put away; the choice is remembered.
  const help = el('help'), helpToggle = el('help-toggle');
  const foldHelp = (folded) => {
    help.classList.toggle('folded', folded);
    helpToggle.textContent = folded ? 'Show' : 'Hide';
    helpToggle.setAttribute('aria-expanded', String(!folded));
    try { localStorage.setItem('velmora-help-folded', folded ? '1' : ''); } catch (e) { /* not kept */ }
  };
  helpToggle.addEventListener('click', () => foldHelp(!help.classList.contains('folded')));
  try { if (localStorage.getItem('velmora-help-folded')) foldHelp(true); } catch (e) { /* not kept */ }

  // The sheet of the editor's keys and menus, a dialog of its own.
  const sheet = el('keys-sheet');
  el('keys-button').addEventListener('click', () => sheet.showModal());
  el('keys-close').addEventListener('click', () => sheet.close());
}

// --- Offline, and newer versions. The service worker answers from its
// cache; a newer build, once kept whole, is offered as a reload.
function startOffline() {
  if (!('serviceWorker' in navigator)) return;
  const offer = (worker) => {
    const bar = el('update');
    bar.hidden = false;
    el('update-reload').onclick = () => worker.postMessage('take-over');
  };
  navigator.serviceWorker.register('service-worker.js').then((registration) => {
    if (registration.waiting && navigator.serviceWorker.controller) offer(registration.waiting);
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
      });
    });
  }).catch((e) => console.warn('no offline copy: ' + e));
  let reloading = false;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (reloading || el('update').hidden) return;
    reloading = true;
    location.reload();
  });
}

// --- window.velmora: the page's contract with scripts and tests.

window.velmora = {
  ready,
  feed,
  screen: screenPixels,
  readFile,
  writeFile(name, bytes) {
    if (!page.module) throw new Error('the editor is not loaded yet');
    writeFile(name, bytes);
    showFiles();
  },
  listFiles,
};

// --- Loading the program. loading.js, an ordinary script, has said so
// already (and said why not, for a page opened from the disk, where no
// module runs).

const loadingNote = el('status').textContent;
ready.then(() => { if (el('status').textContent === loadingNote) say(''); });
let loadFailed = false;
function notLoaded(what) {
  if (loadFailed || page.module) return;  // the first reason is the one
  loadFailed = true;
  say('The editor could not be loaded (' + what + '). The page needs all of its files from a web server ' +
      '(make serve, or any static server).');
}
// An error before the program runs is one of its files failing to arrive.
window.addEventListener('error', (e) => notLoaded(e.message || 'one of its files did not arrive'));

screen.start();
startPanel();
startControls();
startOffline();

// Schematics the system hands the installed app (its file handlers).
function openLaunched() {
  if (!('launchQueue' in window)) return;
  window.launchQueue.setConsumer(async (params) => {
    for (const handle of params.files || []) {
      const file = await handle.getFile();
      const bytes = new Uint8Array(await file.arrayBuffer());
      const name = file.name.split(/[\\/]/).pop();
      if (!name || !/\.sch$/i.test(name)) continue;
      const stored = freeName(name, bytes, page.fileStemMax, readAnyCase);
      writeFile(stored, bytes);
      await page.keeper.soon();
      showFiles();
      open(stored);
      return;
    }
  });
}

window.Module = {
  velmoraPage: programCalls,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  // The details are the console's; the status line says what to do.
  onAbort(what) { console.error(what); notLoaded('velmora.wasm could not be fetched or started'); },
  async onRuntimeInitialized() {
    const module = window.Module;
    const offered = JSON.parse(module.UTF8ToString(module._velmora_web_conversions()));
    page.conversions = offered.conversions;
    page.fileStemMax = offered.fileStemMax;
    page.module = module;
    const FS = module.FS;
    page.keeper = new FolderKeeper(FS, FOLDER, { say, add: (t) => page.add(t), stemMax: page.fileStemMax, changed: showFiles });
    const keeps = await page.keeper.start();
    if (!keeps) {
      say('The editor is open in another tab or window of this browser, which keeps the working folder. ' +
          'This tab does not keep it: what you save here is kept apart, listed below, and goes into the working ' +
          'folder (beside any file of the same name) once this tab is closed.');
      el('folder-note').textContent = '(a copy: another tab keeps the folder)';
    }
    seedFolder(FS);
    FS.chdir(FOLDER);
    watchWrites(FS);
    page.keeper.soon();
    showFiles();
    openLaunched();
    run('');
  },
};
const script = document.createElement('script');
script.src = 'velmora.js';
script.onerror = () => notLoaded('velmora.js did not arrive');
document.body.appendChild(script);
