// The page around the editor: the working folder in the browser's storage,
// files in from the user's disk and out as downloads, the file panel and
// its conversions, printing, starting again after Exit, working offline,
// and window.velmora for scripts and tests. The program itself (velmora.js)
// is loaded at the end.
(function () {
  'use strict';

  const FOLDER = '/velmora';       // the working folder, kept in IndexedDB
  const LIBRARY = '/library';      // the starter library, loaded with the program
  const SYNC_DELAY_MS = 250;       // a write reaches the storage well within a second
  const SCREEN_WIDTH = 640;        // the screen is shown at 4:3 of this width's multiples
  const PANEL_BESIDE_MIN = 300;    // the narrowest panel beside the screen
  const PANEL_BELOW_MIN = 240;     // the lowest panel below it
  // The editor's file fields take at most this many characters before the extension.
  const NAME_STEM_MAX = 8;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const statusLine = document.getElementById('status');

  let module = null;      // the program, once loaded
  let running = false;    // a run of the editor is under way
  let resolveReady;
  const ready = new Promise((resolve) => { resolveReady = resolve; });
  let pendingFeeds = [];  // {resolve, reject} of feeds not yet read to the end
  let wakeUp = null;      // resolves the program's wait for input
  let woken = false;      // input came while the program was not waiting

  // Thrown out of the program when it hands over to the print program.
  class HandOver {
    constructor(plot, schematic) { this.plot = plot; this.schematic = schematic; }
  }

  function say(text) { statusLine.textContent = text; }

  // --- What the program calls (Module.velmoraPage).

  const page = {
    showFrame(rgba, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        layOut();
      }
      const bytes = new Uint8ClampedArray(module.HEAPU8.buffer, rgba, width * height * 4);
      context.putImageData(new ImageData(bytes, width, height), 0, 0);
    },
    setCursor(visible) { canvas.style.cursor = visible ? 'default' : 'none'; },
    waiting(failure) {
      if (!performance.getEntriesByName('velmora-ready').length) performance.mark('velmora-ready');
      resolveReady();
      const feeds = pendingFeeds;
      pendingFeeds = [];
      for (const feed of feeds) {
        if (failure) feed.reject(new Error(failure));
        else feed.resolve();
      }
    },
    waitForInput(ms) {
      if (woken) {
        woken = false;
        return Promise.resolve();
      }
      return new Promise((resolve) => {
        const timer = setTimeout(() => { wakeUp = null; resolve(); }, ms);
        wakeUp = () => { clearTimeout(timer); wakeUp = null; resolve(); };
      });
    },
    wake() {
      if (wakeUp) wakeUp();
      else woken = true;
    },
    handOver(plot, schematic) { throw new HandOver(plot, schematic); },
    toggleFullScreen() {
      if (document.fullscreenElement) document.exitFullscreen();
      else document.getElementById('editor').requestFullscreen();
    },
    keepsFolder() { return keepsFolder; },
  };

  // --- Strings into the program's memory, for calls made while it sleeps
  // (ccall would take such a call for the sleeping one).

  function withString(text, use) {
    const size = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(text, pointer, size);
    try { return use(pointer); } finally { module._free(pointer); }
  }

  // --- Runs of the editor.

  async function run(schematic) {
    running = true;
    woken = false;
    document.getElementById('ended').hidden = true;
    if (document.getElementById('printout').hidden) canvas.focus();
    else document.getElementById('printout-close').focus();
    const stack = module.stackSave();
    let handOver = null;
    try {
      await module.ccall('velmora_web_run', 'number', ['string'], [schematic || ''], { async: true });
    } catch (e) {
      if (e instanceof HandOver) {
        handOver = e;
      } else {
        say('The editor stopped: ' + (e && e.message ? e.message : e));
        console.error(e);
      }
    } finally {
      // A hand-over leaves the program's frames unfinished; their stack goes.
      module.stackRestore(stack);
    }
    if (handOver) {
      printDrawing(handOver.plot, handOver.schematic);
      return run(handOver.schematic);
    }
    running = false;
    page.waiting('');
    syncSoon();
    document.getElementById('ended').hidden = false;
    say('The editor has ended. "Start again" over the screen starts it afresh; the working folder stays as it is.');
    document.getElementById('restart').focus();
    showKeysAway();
  }

  // As the desktop print program does: the plot file as a page, printed,
  // the plot file removed; one that cannot be read is left in place.
  function printDrawing(plot, schematic) {
    const svg = withString(plot, (p) => module.UTF8ToString(module._zorvel_web_svg(p)));
    if (!svg) {
      say(module.UTF8ToString(module._zorvel_web_fault()));
      return;
    }
    try { module.FS.unlink(plot); } catch (e) { /* already gone */ }
    const box = document.getElementById('printout');
    document.getElementById('printout-page').innerHTML = svg;
    const link = document.getElementById('printout-download');
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    // Named after the schematic, as the desktop names its page.
    const base = (schematic || '').split('/').pop().replace(/\.[^.]*$/, '');
    link.download = (base || plot) + '.svg';
    box.hidden = false;
    say('Printed ' + (base || plot) + ' through the browser\'s print dialog; the page is shown over the screen. ' +
        'The editor has started again on the saved drawing.');
    window.print();
  }

  // --- The working folder.

  function pathOf(name) {
    const parts = String(name).split('/').filter((p) => p !== '' && p !== '.');
    if (parts.length === 0 || parts.some((p) => p === '..')) return null;
    return FOLDER + '/' + parts.join('/');
  }

  function readFile(name) {
    const path = pathOf(name);
    if (!module || !path) return null;
    try {
      if (!module.FS.isFile(module.FS.stat(path).mode)) return null;
      return module.FS.readFile(path);
    } catch (e) {
      return null;
    }
  }

  function writeFile(name, bytes) {
    const path = pathOf(name);
    if (!path) throw new Error('not a name in the working folder: ' + name);
    const parts = path.split('/');
    for (let i = 2; i < parts.length; i++) {
      const dir = parts.slice(0, i).join('/');
      try { module.FS.mkdir(dir); } catch (e) { /* there already */ }
    }
    module.FS.writeFile(path, bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
    syncSoon();
  }

  function listFiles() {
    if (!module) return [];
    const names = [];
    const walk = (dir, prefix) => {
      for (const entry of module.FS.readdir(dir).sort()) {
        if (entry === '.' || entry === '..') continue;
        const mode = module.FS.stat(dir + '/' + entry).mode;
        if (module.FS.isDir(mode)) walk(dir + '/' + entry, prefix + entry + '/');
        else if (module.FS.isFile(mode)) names.push(prefix + entry);
      }
    };
    walk(FOLDER, '');
    return names;
  }

  // Files the program writes reach the browser's storage shortly after
  // they are closed; one sync at a time, again if more came meanwhile.
  let syncTimer = null, syncing = false, syncAgain = false;
  // Only one page of the site keeps the folder: a sync writes the whole
  // folder as this page has it, so a second page would undo the first's saves.
  let keepsFolder = true;
  function syncSoon() {
    if (!module) return;
    if (!keepsFolder) {
      // Nothing is kept, but what this page saves is listed all the same.
      if (!syncTimer) syncTimer = setTimeout(() => { syncTimer = null; showFiles(); }, SYNC_DELAY_MS);
      return;
    }
    if (syncing) { syncAgain = true; return; }
    if (syncTimer) return;
    syncTimer = setTimeout(() => {
      syncTimer = null;
      syncing = true;
      module.FS.syncfs(false, (error) => {
        syncing = false;
        if (error) say('The browser did not keep the working folder: ' + error);
        showFiles();
        if (syncAgain) { syncAgain = false; syncSoon(); }
      });
    }, SYNC_DELAY_MS);
  }

  // Leaving the page: whatever waits for its sync goes now (as far as the
  // browser lets it finish).
  window.addEventListener('pagehide', () => {
    if (!module || !syncTimer) return;
    clearTimeout(syncTimer);
    syncTimer = null;
    module.FS.syncfs(false, () => {});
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

  // --- Unsaved changes. The program keeps them in a recovery file of the
  // working folder (synced like any file) and marks the title with " *";
  // closing the tab then asks the browser's own question first.
  window.addEventListener('beforeunload', (e) => {
    if (!running || !document.title.endsWith(' *')) return;
    e.preventDefault();
    e.returnValue = '';
  });

  function watchWrites(FS) {
    keepWritesInFolder(FS);
    const changes = ['close', 'unlink', 'rename', 'mkdir', 'rmdir'];
    for (const name of changes) {
      const original = FS[name];
      FS[name] = function (...args) {
        const result = original.apply(this, args);
        // Only a file opened for writing changes anything when it is closed.
        if (name !== 'close' || (args[0] && (args[0].flags & 3) !== 0)) syncSoon();
        return result;
      };
    }
  }

  function isEmptyFolder(FS, dir) {
    for (const entry of FS.readdir(dir)) {
      if (entry === '.' || entry === '..') continue;
      const mode = FS.stat(dir + '/' + entry).mode;
      if (FS.isFile(mode) || (FS.isDir(mode) && !isEmptyFolder(FS, dir + '/' + entry))) return false;
    }
    return true;
  }

  // On the first start the folder gets the starter library and the example.
  function seedFolder(FS) {
    if (!isEmptyFolder(FS, FOLDER)) return;
    for (const sub of ['defiles', 'diagrams']) {
      try { FS.mkdir(FOLDER + '/' + sub); } catch (e) { /* there already */ }
      for (const entry of FS.readdir(LIBRARY + '/' + sub)) {
        if (entry === '.' || entry === '..') continue;
        FS.writeFile(FOLDER + '/' + sub + '/' + entry, FS.readFile(LIBRARY + '/' + sub + '/' + entry));
      }
    }
    for (const entry of FS.readdir(LIBRARY)) {
      if (/\.sch$/i.test(entry)) FS.writeFile(FOLDER + '/' + entry, FS.readFile(LIBRARY + '/' + entry));
    }
  }

  // Saves the bytes on the user's disk under the name given.
  function offerDownload(name, bytes) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name.split('/').pop();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function isSchematic(name) { return /\.sch$/i.test(name); }

  // What each conversion of a schematic writes, beside it: NAME.dxf and so on.
  const CONVERSIONS = {
    dxf: { label: 'DXF', command: 'export-dxf', suffix: '.dxf' },
    netlist: { label: 'Netlist', command: 'export-netlist', suffix: '.nlt' },
    svg: { label: 'SVG', command: 'print', suffix: '.svg' },
    kicad: { label: 'KiCad', command: 'export-kicad', suffix: '-kicad.zip', folder: true },
  };

  function button(action, label, title, act) {
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset.action = action;
    b.textContent = label;
    b.title = title;
    b.addEventListener('click', act);
    return b;
  }

  // The program's own recovery file is no file of the user's: renamed or
  // deleted from the panel, the changes it keeps would be lost.
  function isRecoveryFile(name) { return /^\.velmora-/.test(name); }

  let shownNames = '';
  function showFiles() {
    const names = listFiles().filter((n) => !isRecoveryFile(n));
    // Rebuilt only when the folder changed, so a link stays while it is used.
    if (names.join('\n') === shownNames) return;
    shownNames = names.join('\n');
    const list = document.getElementById('files');
    // A button of the list that goes with it would leave the keys with
    // nobody; they go back to the screen.
    const hadFocus = list.contains(document.activeElement);
    list.textContent = '';
    for (const name of names) {
      const item = document.createElement('li');
      item.dataset.file = name;
      const link = document.createElement('a');
      link.textContent = name;
      link.href = '#';
      link.dataset.action = 'download';
      link.download = name.split('/').pop();
      link.title = 'Download ' + name;
      // The file as it is at the moment of the click.
      link.addEventListener('click', () => {
        const bytes = readFile(name);
        if (!bytes) return;
        if (link.dataset.url) URL.revokeObjectURL(link.dataset.url);
        link.dataset.url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        link.href = link.dataset.url;
        say('Offered ' + name + ' for download.');
      });
      item.appendChild(link);
      if (isSchematic(name)) {
        for (const [action, c] of Object.entries(CONVERSIONS))
          item.appendChild(button(action, c.label, 'Write ' + convertedName(name, c) + ' and download it',
                                  () => convert(name, c)));
      }
      item.appendChild(button('rename', 'Rename', 'Rename ' + name, () => renameFile(name)));
      item.appendChild(button('delete', 'Delete', 'Delete ' + name, () => deleteFile(name)));
      list.appendChild(item);
    }
    if (hadFocus) canvas.focus();
  }

  function renameFile(name) {
    const answer = window.prompt('New name for ' + name + ':', name);
    if (answer === null || answer.trim() === '' || answer.trim() === name) return;
    const wanted = answer.trim();
    const from = pathOf(name), to = pathOf(wanted);
    if (!to) { say(wanted + ' is not a name inside the working folder; ' + name + ' keeps its name.'); return; }
    if (readFile(wanted) && wanted.toLowerCase() !== name.toLowerCase()) {
      say(wanted + ' is there already; ' + name + ' keeps its name.');
      return;
    }
    try {
      const parts = to.split('/');
      for (let i = 2; i < parts.length - 1; i++) {
        try { module.FS.mkdir(parts.slice(0, i + 1).join('/')); } catch (e) { /* there already */ }
      }
      module.FS.rename(from, to);
      // Kept as asked, but said: the editor could not open it by that name.
      const leaf = wanted.split('/').pop();
      say('Renamed ' + name + ' to ' + wanted + '.' + (!fitsFileField(leaf)
        ? ' The editor\'s file names have at most 8 letters or digits before the extension, so it cannot open '
          + leaf + ' by that name.' : ''));
    } catch (e) {
      say(name + ' could not be renamed to ' + wanted + '.');
    }
    syncSoon();
    showFiles();
  }

  function deleteFile(name) {
    if (!window.confirm('Delete ' + name + ' from the working folder?')) return;
    try {
      module.FS.unlink(pathOf(name));
      say('Deleted ' + name + '.');
    } catch (e) {
      say(name + ' could not be deleted.');
    }
    syncSoon();
    showFiles();
  }

  function convertedName(name, c) { return name.replace(/\.sch$/i, '') + c.suffix; }

  // The conversions run the command line's own code in a worker of their
  // own, on a copy of the folder, so that the editor's drawing is untouched.
  let converter = null, conversions = 0;
  const waitingConversions = new Map();
  function converterWorker() {
    if (converter) return converter;
    converter = new Worker('convert.js');
    converter.onmessage = (e) => {
      const done = waitingConversions.get(e.data.id);
      waitingConversions.delete(e.data.id);
      if (done) done(e.data);
    };
    converter.onerror = (e) => {
      for (const done of waitingConversions.values()) done({ status: -1, message: String(e.message || e) });
      waitingConversions.clear();
      converter = null;
    };
    return converter;
  }

  function runConversion(command, input, output, folder) {
    const files = listFiles().map((n) => [n, readFile(n)]);
    return new Promise((resolve) => {
      const id = ++conversions;
      waitingConversions.set(id, resolve);
      converterWorker().postMessage({ id, command, input, output, folder, files });
    });
  }

  async function convert(name, c) {
    const out = convertedName(name, c);
    say('Writing ' + out + '…');
    // The command line writes KiCad's files into a folder; the page zips them.
    const target = c.folder ? out.replace(/\.zip$/, '') : out;
    const result = await runConversion(c.command, name, target, !!c.folder);
    if (result.status !== 0 || !result.files.length) {
      say(out + ' was not written: ' + (result.message || 'the conversion failed') + '.');
      return;
    }
    const bytes = c.folder ? window.velmoraZip(result.files) : result.files[0][1];
    writeFile(out, bytes);
    showFiles();
    offerDownload(out, bytes);
    say('Wrote ' + out + ' into the working folder and offered it for download.');
  }

  // --- Files from the user's disk.

  // The editor's file fields take at most 8 letters, digits, '_' or '-'
  // before the extension.
  function fitsFileField(name) {
    const dot = name.lastIndexOf('.');
    const stem = dot > 0 ? name.slice(0, dot) : name, extension = dot > 0 ? name.slice(dot) : '';
    return stem.length <= NAME_STEM_MAX && /^[A-Za-z0-9_-]+$/.test(stem) && /^[.A-Za-z0-9_-]*$/.test(extension);
  }

  // A name the editor's file fields can take, and no other file's name in any case.
  function loadableName(name, bytes) {
    if (fitsFileField(name)) return name;
    const dot = name.lastIndexOf('.');
    const stem = dot > 0 ? name.slice(0, dot) : name, extension = dot > 0 ? name.slice(dot) : '';
    const tidy = stem.replace(/[^A-Za-z0-9_-]/g, '').toUpperCase() || 'FILE';
    const ext = extension.replace(/[^.A-Za-z0-9_-]/g, '').toUpperCase();
    const taken = new Map(listFiles().map((n) => [n.toLowerCase(), n]));
    for (let n = 0; ; n++) {
      const count = n === 0 ? '' : String(n);
      const candidate = tidy.slice(0, NAME_STEM_MAX - count.length) + count + ext;
      const there = taken.get(candidate.toLowerCase());
      if (!there) return candidate;
      // The same file uploaded again goes where it went before.
      const old = readFile(there);
      if (old && sameBytes(old, bytes)) return there;
    }
  }

  function sameBytes(a, b) { return a.length === b.length && a.every((x, i) => x === b[i]); }

  async function upload(files) {
    const opened = [], renamed = [], left = [];
    for (const file of files) {
      const name = file.name.split(/[\\/]/).pop();
      if (!name) continue;
      const bytes = new Uint8Array(await file.arrayBuffer());
      const stored = loadableName(name, bytes);
      // A file of the folder is replaced only when the user says so.
      const there = readFile(stored);
      if (there && !sameBytes(there, bytes) &&
          !window.confirm('Replace ' + stored + ' of the working folder with ' + name + ' from your disk?')) {
        left.push(stored);
        continue;
      }
      if (stored !== name) renamed.push(name + ' is kept as ' + stored);
      else opened.push(stored);
      writeFile(stored, bytes);
    }
    const said = [];
    if (opened.length) said.push('Opened ' + opened.join(', ') + ' into the working folder.');
    if (renamed.length) {
      said.push(renamed.join('; ') + ': the editor\'s file names have at most 8 letters or digits before the extension.');
    }
    if (left.length) said.push(left.join(', ') + (left.length > 1 ? ' stay as they were.' : ' stays as it was.'));
    if (said.length) say(said.join(' '));
    showFiles();
    canvas.focus();
  }

  document.getElementById('upload').addEventListener('change', (e) => {
    upload(Array.from(e.target.files)).finally(() => { e.target.value = ''; });
  });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    if (module && e.dataTransfer) upload(Array.from(e.dataTransfer.files));
  });

  // --- The screen: as large as the window allows at 4:3 beside (or, in a
  // tall window, above) the panel; at a whole multiple of its pixels when
  // that is 2 or more, so that it stays sharp.
  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const w = window.innerWidth, h = window.innerHeight;
    // In full screen the screen is all there is: no panel takes a share.
    const alone = document.fullscreenElement === document.getElementById('editor');
    const beside = Math.min(w - (alone ? 0 : PANEL_BESIDE_MIN), h * 4 / 3);
    const below = Math.min(w, (h - PANEL_BELOW_MIN) * 4 / 3);
    const stacked = !alone && below > beside;
    let width = Math.max(SCREEN_WIDTH / 4, stacked ? below : beside);
    const multiple = Math.floor(width * ratio / SCREEN_WIDTH);
    if (multiple >= 2) width = multiple * SCREEN_WIDTH / ratio;
    else width = Math.max(1, Math.floor(width * ratio / 4) * 4) / ratio;
    document.body.classList.toggle('stacked', stacked);
    canvas.style.width = width + 'px';
    canvas.style.height = (width * 3 / 4) + 'px';
    const editor = document.getElementById('editor');
    editor.style.width = stacked || alone ? '100%' : width + 'px';
    editor.style.height = stacked ? (width * 3 / 4) + 'px' : '100%';
  }
  window.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', layOut);
  layOut();

  function pointer(e) {
    if (!module || !running) return;
    if (focusPress !== null) return;
    const rect = canvas.getBoundingClientRect();
    module._velmora_web_pointer(e.clientX - rect.left, e.clientY - rect.top, rect.width, rect.height, e.buttons & 3);
  }
  // A press that only gives the screen the focus back is not the editor's:
  // neither it nor its release reaches the program.
  let focusPress = null;      // the pointer of such a press, until it is released
  canvas.addEventListener('pointerdown', (e) => {
    const hadFocus = document.activeElement === canvas;
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    e.preventDefault();
    if (!hadFocus) {
      focusPress = e.pointerId;
      return;
    }
    pointer(e);
  });
  canvas.addEventListener('pointerup', (e) => {
    if (focusPress === e.pointerId) { focusPress = null; return; }
    pointer(e);
  });
  canvas.addEventListener('pointermove', pointer);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // Each notch of the wheel is an event of its own, as on the desktop; a
  // touchpad's small steps add up to notches.
  let wheelSum = 0;
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    if (!module || !running) return;
    const step = e.deltaMode === 0 ? 100 : (e.deltaMode === 1 ? 3 : 1);
    wheelSum += e.deltaY;
    const rect = canvas.getBoundingClientRect();
    while (Math.abs(wheelSum) >= step) {
      const up = wheelSum < 0;
      wheelSum += up ? step : -step;
      module._velmora_web_wheel(e.clientX - rect.left, e.clientY - rect.top, rect.width, rect.height, up ? 1 : 0);
    }
  }, { passive: false });

  // While the editor runs and nothing lies over its screen, the page says so
  // when the keys go elsewhere: a click on the panel takes them away unseen.
  const keysAway = document.getElementById('keys-away');
  function showKeysAway() {
    const covered = !document.getElementById('ended').hidden || !document.getElementById('printout').hidden;
    // With nothing focused the keys still reach the editor (below).
    const away = document.activeElement && document.activeElement !== canvas && document.activeElement !== document.body;
    keysAway.hidden = !running || covered || !away || !document.hasFocus();
  }
  canvas.addEventListener('focus', showKeysAway);
  canvas.addEventListener('blur', () => setTimeout(showKeysAway, 0));
  window.addEventListener('focus', showKeysAway);
  window.addEventListener('blur', showKeysAway);

  // A key pressed while nothing of the page has the focus (the panel's
  // background was clicked, or a button of it went away) is the editor's.
  document.addEventListener('keydown', (e) => {
    if (e.target !== document.body && e.target !== document.documentElement) return;
    if (!running || !document.getElementById('ended').hidden || !document.getElementById('printout').hidden) return;
    canvas.focus();
    const again = new KeyboardEvent('keydown', {
      key: e.key, code: e.code, location: e.location, repeat: e.repeat, bubbles: true, cancelable: true,
      ctrlKey: e.ctrlKey, altKey: e.altKey, shiftKey: e.shiftKey, metaKey: e.metaKey });
    if (!canvas.dispatchEvent(again)) e.preventDefault();
  });

  // The message of the end goes with it.
  document.getElementById('restart').addEventListener('click', () => { say(''); run(''); });
  function closePrintout() {
    document.getElementById('printout').hidden = true;
    say('');
    canvas.focus();
  }
  document.getElementById('printout-close').addEventListener('click', closePrintout);
  // The printed page is a dialog: Escape closes it, as it does the editor's own.
  document.getElementById('printout').addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    closePrintout();
  });
  document.getElementById('printout-print').addEventListener('click', () => window.print());
  document.getElementById('printout-download').addEventListener('click', () => {
    say('Offered ' + document.getElementById('printout-download').download + ' for download.');
  });

  // The help can be put away; the choice is remembered.
  const help = document.getElementById('help'), helpToggle = document.getElementById('help-toggle');
  function foldHelp(folded) {
    help.classList.toggle('folded', folded);
    helpToggle.textContent = folded ? 'Show' : 'Hide';
    helpToggle.setAttribute('aria-expanded', String(!folded));
    try { localStorage.setItem('velmora-help-folded', folded ? '1' : ''); } catch (e) { /* not kept */ }
  }
  helpToggle.addEventListener('click', () => foldHelp(!help.classList.contains('folded')));
  try { if (localStorage.getItem('velmora-help-folded')) foldHelp(true); } catch (e) { /* not kept */ }

  // Once loaded, the page starts with no network: a service worker keeps its files.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('service-worker.js').catch((e) => console.warn('no offline copy: ' + e));
  }

  // --- window.velmora: the page's contract with scripts and tests.

  window.velmora = {
    ready,
    feed(text) {
      return ready.then(() => new Promise((resolve, reject) => {
        if (!running) { resolve(); return; }
        const message = withString(String(text), (p) => module.UTF8ToString(module._velmora_web_feed(p)));
        if (message) { reject(new Error(message)); return; }
        pendingFeeds.push({ resolve, reject });
      }));
    },
    screen() {
      if (!module) return { width: 0, height: 0, pixels: new Uint8Array(0) };
      const size = module._malloc(8);
      try {
        const pixels = module._velmora_web_screen(size, size + 4);
        const width = module.HEAP32[size >> 2], height = module.HEAP32[(size >> 2) + 1];
        return { width, height, pixels: module.HEAPU8.slice(pixels, pixels + width * height) };
      } finally {
        module._free(size);
      }
    },
    readFile,
    writeFile(name, bytes) {
      if (!module) throw new Error('the editor is not loaded yet');
      writeFile(name, bytes);
      showFiles();
    },
    listFiles,
  };

  // True when this page holds the folder: the lock is kept until it closes.
  // A page being reloaded lets it go only as it goes, so the new one waits
  // a little for it before taking itself for a second page.
  function holdFolder() {
    if (!navigator.locks || !window.AbortController) return Promise.resolve(true);
    return new Promise((resolve) => {
      const giveUp = new AbortController();
      const timer = setTimeout(() => giveUp.abort(), 1500);
      navigator.locks.request('velmora-working-folder', { signal: giveUp.signal }, () => {
        clearTimeout(timer);
        resolve(true);
        return new Promise(() => {});
      }).catch(() => resolve(false));
    });
  }

  // --- Loading the program.

  // Said until the title screen shows, and instead of it when the program
  // cannot be loaded: a black screen alone leaves nobody the wiser.
  const LOADING = 'Loading the editor…';
  say(LOADING);
  ready.then(() => { if (statusLine.textContent === LOADING) say(''); });
  let loadFailed = false;
  function notLoaded(what) {
    if (loadFailed || module) return;  // the first reason is the one
    loadFailed = true;
    say('The editor could not be loaded (' + what + '). The page needs all of its files from a web server ' +
        '(make serve, or any static server).');
  }
  if (location.protocol === 'file:') notLoaded('a page opened from the disk as a file cannot fetch its program');
  // An error before the program runs is one of its files failing to arrive.
  window.addEventListener('error', (e) => notLoaded(e.message || 'one of its files did not arrive'));

  window.Module = {
    velmoraPage: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // The details are the console's; the status line says what to do.
    onAbort(what) { console.error(what); notLoaded('velmora.wasm could not be fetched or started'); },
    async onRuntimeInitialized() {
      module = window.Module;
      const FS = module.FS;
      keepsFolder = await holdFolder();
      if (!keepsFolder) {
        say('The editor is open in another tab or window of this browser, which keeps the working folder. ' +
            'This tab does not keep it: what you save here is listed below and lasts only until this tab is closed, ' +
            'so download what you want to keep.');
        document.getElementById('folder-note').textContent = '(not kept: another tab keeps it)';
      }
      FS.mkdir(FOLDER);
      FS.mount(FS.filesystems.IDBFS, {}, FOLDER);
      FS.syncfs(true, (error) => {
        if (error) say('The browser\'s storage cannot be read; files last only until the page is closed.');
        seedFolder(FS);
        FS.chdir(FOLDER);
        watchWrites(FS);
        syncSoon();
        showFiles();
        run('');
      });
    },
  };
  const script = document.createElement('script');
  script.src = 'velmora.js';
  script.onerror = () => notLoaded('velmora.js did not arrive');
  document.body.appendChild(script);
})();
