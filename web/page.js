// The page around the editor: the working folder in the browser's storage,
// files in from the user's disk and out as downloads, printing, starting
// again after Exit, and window.velmora for scripts and tests. The program
// itself (velmora.js) is loaded at the end.
(function () {
  'use strict';

  const FOLDER = '/velmora';       // the working folder, kept in IndexedDB
  const LIBRARY = '/library';      // the starter library, loaded with the program
  const SYNC_DELAY_MS = 250;       // a write reaches the storage well within a second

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
    canvas.focus();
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
    say('');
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
    if (!module || !keepsFolder) return;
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

  // --- Unsaved changes. The program keeps them in a recovery file of the
  // working folder (synced like any file) and marks the title with " *";
  // closing the tab then asks the browser's own question first.
  window.addEventListener('beforeunload', (e) => {
    if (!running || !document.title.endsWith(' *')) return;
    e.preventDefault();
    e.returnValue = '';
  });

  function watchWrites(FS) {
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

  let shownNames = '';
  function showFiles() {
    const names = listFiles();
    // Rebuilt only when the folder changed, so a link stays while it is used.
    if (names.join('\n') === shownNames) return;
    shownNames = names.join('\n');
    const list = document.getElementById('files');
    list.textContent = '';
    for (const name of names) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.textContent = name;
      link.href = '#';
      link.download = name.split('/').pop();
      link.title = 'Download ' + name;
      // The file as it is at the moment of the click.
      link.addEventListener('click', () => {
        const bytes = readFile(name);
        if (!bytes) return;
        if (link.dataset.url) URL.revokeObjectURL(link.dataset.url);
        link.dataset.url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        link.href = link.dataset.url;
      });
      item.appendChild(link);
      list.appendChild(item);
    }
  }

  // --- Files from the user's disk.

  async function upload(files) {
    for (const file of files) {
      const name = file.name.split(/[\\/]/).pop();
      if (!name) continue;
      writeFile(name, new Uint8Array(await file.arrayBuffer()));
    }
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

  // --- The canvas: as large as the window allows at 4:3, in whole device pixels.

  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    let width = Math.min(window.innerWidth, window.innerHeight * 4 / 3);
    width = Math.max(1, Math.floor(width * ratio / 4) * 4) / ratio;
    canvas.style.width = width + 'px';
    canvas.style.height = (width * 3 / 4) + 'px';
  }
  window.addEventListener('resize', layOut);
  layOut();

  function pointer(e) {
    if (!module || !running) return;
    const rect = canvas.getBoundingClientRect();
    module._velmora_web_pointer(e.clientX - rect.left, e.clientY - rect.top, rect.width, rect.height, e.buttons & 3);
  }
  canvas.addEventListener('pointerdown', (e) => {
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    pointer(e);
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', pointer);
  canvas.addEventListener('pointerup', pointer);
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

  document.getElementById('restart').addEventListener('click', () => run(''));
  document.getElementById('printout-close').addEventListener('click', () => {
    document.getElementById('printout').hidden = true;
    canvas.focus();
  });
  document.getElementById('printout-print').addEventListener('click', () => window.print());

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

  window.Module = {
    velmoraPage: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    async onRuntimeInitialized() {
      module = window.Module;
      const FS = module.FS;
      keepsFolder = await holdFolder();
      if (!keepsFolder) {
        say('The editor is open in another tab or window of this browser, which keeps the working folder. ' +
            'Here files last only until the page is closed; download what you want to keep.');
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
  document.body.appendChild(script);
})();
