// The program in the page: what it calls (Module.velmoraPage), its runs
// (again after an Exit, after printing, and to open a schematic), feeds of
// script lines, and the printed page.
import { page } from './state.js';

// Thrown out of the program when it hands over to the print program, or
// when the page opens another schematic: the run ends where it waits.
class HandOver {
  constructor(plot, schematic) { this.plot = plot; this.schematic = schematic; }
}
class OpenInstead {
  constructor(schematic) { this.schematic = schematic; }
}

let resolveReady;
export const ready = new Promise((resolve) => { resolveReady = resolve; });
let pendingFeeds = [];  // {resolve, reject} of feeds not yet read to the end
let wakeUp = null;      // resolves the program's wait for input
let woken = false;      // input came while the program was not waiting
let openWanted = null;  // a schematic to open once the program waits

const el = (id) => document.getElementById(id);

// What the program calls.
export const programCalls = {
  showFrame(rgba, width, height) { page.screen.show(rgba, width, height); },
  setCursor(visible) { el('screen').style.cursor = visible ? 'default' : 'none'; },
  waiting(failure) {
    if (!performance.getEntriesByName('velmora-ready').length) performance.mark('velmora-ready');
    resolveReady();
    const feeds = pendingFeeds;
    pendingFeeds = [];
    for (const feed of feeds) {
      if (failure) feed.reject(new Error(failure));
      else feed.resolve();
    }
    // Every background job has run by now (the recovery file is written).
    if (openWanted !== null) {
      const schematic = openWanted;
      openWanted = null;
      throw new OpenInstead(schematic);
    }
  },
  waitForInput(ms) {
    if (woken || openWanted !== null) {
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
    else el('editor').requestFullscreen();
  },
  keepsFolder() { return page.keeper ? page.keeper.keeps : true; },
};

// Strings into the program's memory, for calls made while it sleeps
// (ccall would take such a call for the sleeping one).
export function withString(text, use) {
  const module = page.module;
  const size = module.lengthBytesUTF8(text) + 1;
  const pointer = module._malloc(size);
  module.stringToUTF8(text, pointer, size);
  try { return use(pointer); } finally { module._free(pointer); }
}

function recoveryFiles() {
  return page.listFiles().filter(page.isRecoveryFile);
}

// A run of the editor, on the schematic given ("" for none). skipTitle: the
// title screen is left at once, as a key would leave it.
export async function run(schematic, skipTitle = false) {
  const module = page.module;
  page.running = true;
  woken = false;
  el('ended').hidden = true;
  if (el('printout').hidden) el('screen').focus();
  else el('printout-close').focus();
  const recoveryBefore = new Set(recoveryFiles());
  const stack = module.stackSave();
  let handOver = null, openInstead = null;
  if (skipTitle) feed('key Space\n').catch(() => {});
  try {
    const call = module.ccall('velmora_web_run', 'number', ['string'], [schematic || ''], { async: true });
    // It runs to its title screen at once, its title naming no file yet;
    // the tab names the drawing it starts on until the editor names it.
    if (schematic) document.title = 'Velmora - ' + schematic.split('/').pop();
    await call;
  } catch (e) {
    if (e instanceof HandOver) {
      handOver = e;
    } else if (e instanceof OpenInstead) {
      openInstead = e;
    } else {
      page.say('The editor stopped: ' + (e && e.message ? e.message : e));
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
  if (openInstead) {
    // The user chose to lose the unsaved changes: this run's recovery file goes with them.
    for (const name of recoveryFiles()) if (!recoveryBefore.has(name)) page.removeFile(name);
    return run(openInstead.schematic, true);
  }
  page.running = false;
  programCalls.waiting('');
  page.keeper.soon();
  el('ended').hidden = false;
  page.say('The editor has ended. "Start again" over the screen starts it afresh; the working folder stays as it is.');
  el('restart').focus();
  page.screen.showKeysAway();
}

// Opens a schematic of the folder in the editor, as Load would: the
// unsaved changes of the drawing are lost only when the user says so.
export function open(name) {
  const unsaved = page.running && document.title.endsWith(' *');
  if (unsaved && !window.confirm('The drawing has changes that are not saved. Open ' + name +
                                 ' and lose them?')) {
    page.say(name + ' was not opened; the drawing stays as it was.');
    return;
  }
  if (!el('printout').hidden) el('printout').hidden = true;
  page.say('Opened ' + name + ' in the editor.');
  if (page.running) {
    openWanted = name;
    programCalls.wake();
  } else {
    run(name, true);
  }
}

// As the desktop print program does: the plot file as a page, printed,
// the plot file removed; one that cannot be read is left in place.
function printDrawing(plot, schematic) {
  const module = page.module;
  const svg = withString(plot, (p) => module.UTF8ToString(module._zorvel_web_svg(p)));
  if (!svg) {
    page.say(module.UTF8ToString(module._zorvel_web_fault()));
    return;
  }
  try { module.FS.unlink(plot); } catch (e) { /* already gone */ }
  el('printout-page').innerHTML = svg;
  const link = el('printout-download');
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
  // Named after the schematic, as the desktop names its page.
  const leaf = (schematic || '').split('/').pop();
  const base = leaf.replace(/\.[^.]*$/, '');
  link.download = (base || plot) + '.svg';
  el('printout').hidden = false;
  page.say('Printed ' + (base || plot) + ' through the browser\'s print dialog; the page is shown over the screen. ' +
           'The editor has started again on the saved drawing.');
  window.print();
}

export function closePrintout() {
  el('printout').hidden = true;
  page.say('');
  el('screen').focus();
}

// Feeds script lines: resolved once every event has been read.
export function feed(text) {
  return ready.then(() => new Promise((resolve, reject) => {
    if (!page.running) { resolve(); return; }
    const module = page.module;
    const message = withString(String(text), (p) => module.UTF8ToString(module._velmora_web_feed(p)));
    if (message) { reject(new Error(message)); return; }
    pendingFeeds.push({ resolve, reject });
  }));
}

export function screenPixels() {
  const module = page.module;
  if (!module) return { width: 0, height: 0, pixels: new Uint8Array(0) };
  const size = module._malloc(8);
  try {
    const pixels = module._velmora_web_screen(size, size + 4);
    const width = module.HEAP32[size >> 2], height = module.HEAP32[(size >> 2) + 1];
    return { width, height, pixels: module.HEAPU8.slice(pixels, pixels + width * height) };
  } finally {
    module._free(size);
  }
}
