// The panel beside the screen: the list of the working folder's files with
// their actions (download, open, the conversions, rename, delete), files
// in from the user's disk (chosen or dropped), and the backup of the whole
// folder as one zip, which an upload restores.
import { open } from './editor.js';
import { fitsFileField, freeName, sameBytes } from './folder.js';
import { page } from './state.js';
import { unzip, zip } from './zip.js';

const el = (id) => document.getElementById(id);
const BACKUP = /^velmora-folder-[^/]*\//;

function isSchematic(name) { return /\.sch$/i.test(name); }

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

function button(action, label, title, act) {
  const b = document.createElement('button');
  b.type = 'button';
  b.dataset.action = action;
  b.textContent = label;
  b.title = title;
  b.addEventListener('click', act);
  return b;
}

let shownNames = '';
export function showFiles() {
  // The program's own recovery file is no file of the user's: renamed or
  // deleted from the panel, the changes it keeps would be lost.
  const names = page.listFiles().filter((n) => !page.isRecoveryFile(n));
  // Rebuilt only when the folder changed, so a link stays while it is used.
  if (names.join('\n') === shownNames) return;
  shownNames = names.join('\n');
  const list = el('files');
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
      const bytes = page.readFile(name);
      if (!bytes) return;
      if (link.dataset.url) URL.revokeObjectURL(link.dataset.url);
      link.dataset.url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.href = link.dataset.url;
      page.say('Offered ' + name + ' for download.');
    });
    item.appendChild(link);
    if (isSchematic(name)) {
      item.appendChild(button('open', 'Open', 'Open ' + name + ' in the editor', () => open(name)));
      for (const c of page.conversions)
        item.appendChild(button(c.action, c.label, 'Write ' + convertedName(name, c) + ' and download it',
                                () => convert(name, c)));
    }
    item.appendChild(button('rename', 'Rename', 'Rename ' + name, () => renameFile(name)));
    item.appendChild(button('delete', 'Delete', 'Delete ' + name, () => deleteFile(name)));
    list.appendChild(item);
  }
  if (hadFocus) el('screen').focus();
}

async function renameFile(name) {
  const answer = window.prompt('New name for ' + name + ':', name);
  if (answer === null || answer.trim() === '' || answer.trim() === name) return;
  const wanted = answer.trim();
  const from = page.pathOf(name), to = page.pathOf(wanted);
  if (!to) { page.say(wanted + ' is not a name inside the working folder; ' + name + ' keeps its name.'); return; }
  if (page.readFile(wanted) && wanted.toLowerCase() !== name.toLowerCase()) {
    page.say(wanted + ' is there already; ' + name + ' keeps its name.');
    return;
  }
  const FS = page.module.FS;
  let said;
  try {
    const parts = to.split('/');
    for (let i = 2; i < parts.length - 1; i++) {
      const dir = parts.slice(0, i + 1).join('/');
      if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
    }
    page.panelRenaming = true;
    try {
      FS.rename(from, to);
    } finally {
      page.panelRenaming = false;
    }
    // Kept as asked, but said: the editor could not open it by that name.
    const leaf = wanted.split('/').pop();
    said = 'Renamed ' + name + ' to ' + wanted + '.' + (!fitsFileField(leaf, page.fileStemMax)
      ? ' The editor\'s file names have at most ' + page.fileStemMax + ' letters or digits before the extension, ' +
        'so it cannot open ' + leaf + ' by that name.' : '');
  } catch (e) {
    said = name + ' could not be renamed to ' + wanted + '.';
  }
  // Said once the storage has it.
  await page.keeper.soon();
  page.say(said);
  showFiles();
}

async function deleteFile(name) {
  if (!window.confirm('Delete ' + name + ' from the working folder?')) return;
  let said = 'Deleted ' + name + '.';
  try {
    page.module.FS.unlink(page.pathOf(name));
  } catch (e) {
    said = name + ' could not be deleted.';
  }
  await page.keeper.soon();
  page.say(said);
  showFiles();
}

// What a conversion of a schematic writes, beside it: NAME.dxf and so on;
// a folder goes out zipped.
function convertedName(name, c) { return name.replace(/\.sch$/i, '') + c.suffix + (c.folder ? '.zip' : ''); }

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
  const files = page.listFiles().map((n) => [n, page.readFile(n)]);
  return new Promise((resolve) => {
    const id = ++conversions;
    waitingConversions.set(id, resolve);
    converterWorker().postMessage({ id, command, input, output, folder, files });
  });
}

async function convert(name, c) {
  const out = convertedName(name, c);
  page.say('Writing ' + out + '…');
  // The command line writes KiCad's files into a folder; the page zips them
  // inside one folder named after the drawing, as they would unpack.
  const target = c.folder ? out.replace(/\.zip$/, '') : out;
  const result = await runConversion(c.command, name, target, c.folder);
  if (result.status !== 0 || !result.files.length) {
    page.say(out + ' was not written: ' + (result.message || 'the conversion failed') + '.');
    return;
  }
  const inside = name.split('/').pop().replace(/\.sch$/i, '') + '/';
  const bytes = c.folder ? zip(result.files.map(([n, b]) => [inside + n, b])) : result.files[0][1];
  page.writeFile(out, bytes);
  await page.keeper.soon();
  showFiles();
  offerDownload(out, bytes);
  page.say('Wrote ' + out + ' into the working folder and offered it for download.');
}

// --- The whole folder as one zip, and back.

function today() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate());
}

function backUp() {
  const top = 'velmora-folder-' + today();
  const files = page.listFiles().map((n) => [top + '/' + n, page.readFile(n)]);
  offerDownload(top + '.zip', zip(files));
  page.say('Offered ' + top + '.zip for download: the whole working folder, ' + files.length + ' files. ' +
           'Opening it here again puts its files back.');
}

// Puts the files of a backup back; a file with other bytes only when the user says so.
async function restore(zipName, files) {
  const put = [], left = [];
  for (const [entry, bytes] of files) {
    const name = entry.replace(BACKUP, '');
    if (!page.pathOf(name)) continue;
    const there = page.readFile(name);
    if (there && sameBytes(there, bytes)) continue;
    if (there && !window.confirm('Replace ' + name + ' of the working folder with the one from ' + zipName + '?')) {
      left.push(name);
      continue;
    }
    page.writeFile(name, bytes);
    put.push(name);
  }
  await page.keeper.soon();
  showFiles();
  page.say('Restored ' + put.length + (put.length === 1 ? ' file' : ' files') + ' from ' + zipName +
           ' into the working folder.' + (left.length ? ' ' + left.join(', ') +
           (left.length > 1 ? ' stay as they were.' : ' stays as it was.') : ''));
}

// --- Files from the user's disk.

function offerToOpen(name) {
  const offer = el('offer');
  offer.textContent = '';
  offer.hidden = !name;
  if (!name) return;
  offer.appendChild(button('open', 'Open ' + name + ' in the editor', 'Open ' + name + ' in the editor', () => {
    offer.hidden = true;
    open(name);
  }));
}

// Files opened straight from the user's disk (where the browser offers
// that): the folder's name -> the disk file's handle, written back on save.
const diskFiles = new Map();

// After the editor saved name: the disk file it came from gets the same bytes.
export async function writeBack(name, bytes) {
  const handle = diskFiles.get(name);
  if (!handle) return;
  try {
    const writable = await handle.createWritable();
    await writable.write(bytes);
    await writable.close();
    page.say('Saved ' + name + ' to ' + handle.name + ' on your disk too.');
  } catch (e) {
    page.say(name + ' was saved in the working folder, but not to ' + handle.name + ' on your disk (' +
             (e && e.message ? e.message : e) + ').');
  }
}

// "Open files from your disk…": straight from the disk where the browser
// offers it (its own permission prompt asks before a save writes back),
// else through the file chooser, as a copy.
async function chooseFiles() {
  if (!window.showOpenFilePicker) {
    el('upload').click();
    return;
  }
  let handles;
  try {
    handles = await window.showOpenFilePicker({ multiple: true });
  } catch (e) {
    return;  // nothing chosen
  }
  const files = await Promise.all(handles.map((h) => h.getFile()));
  await upload(files, handles);
}

async function upload(files, handles = []) {
  const opened = [], renamed = [], left = [];
  let schematic = null;
  offerToOpen(null);
  for (const [i, file] of files.entries()) {
    const name = file.name.split(/[\\/]/).pop();
    if (!name) continue;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (/\.zip$/i.test(name)) {
      const inside = await unzip(bytes);
      if (inside && inside.length && inside.every(([n]) => BACKUP.test(n))) {
        await restore(name, inside);
        return;
      }
    }
    const stored = freeName(name, bytes, page.fileStemMax, (n) => page.readAnyCase(n), true);
    // A file of the folder is replaced only when the user says so.
    const there = page.readFile(stored);
    if (there && !sameBytes(there, bytes) &&
        !window.confirm('Replace ' + stored + ' of the working folder with ' + name + ' from your disk?')) {
      left.push(stored);
      continue;
    }
    if (stored !== name) renamed.push(name + ' is kept as ' + stored);
    else opened.push(stored);
    page.writeFile(stored, bytes);
    if (handles[i]) diskFiles.set(stored, handles[i]);
    else diskFiles.delete(stored);
    if (isSchematic(stored)) schematic = stored;
  }
  // Said once it is in the browser's storage.
  await page.keeper.soon();
  const said = [];
  if (opened.length) said.push('Opened ' + opened.join(', ') + ' into the working folder.');
  if (renamed.length) {
    said.push(renamed.join('; ') + ': the editor\'s file names have at most ' + page.fileStemMax +
              ' letters or digits before the extension.');
  }
  if (left.length) said.push(left.join(', ') + (left.length > 1 ? ' stay as they were.' : ' stays as it was.'));
  if (said.length) page.say(said.join(' '));
  showFiles();
  offerToOpen(schematic);
  if (!schematic) el('screen').focus();
}

export function start() {
  el('upload').addEventListener('change', (e) => {
    upload(Array.from(e.target.files)).finally(() => { e.target.value = ''; });
  });
  // A real button, so that the keys reach it (Tab, Enter) as they do any other.
  el('upload-button').addEventListener('click', chooseFiles);
  el('backup').addEventListener('click', backUp);
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    if (page.module && e.dataTransfer) upload(Array.from(e.dataTransfer.files));
  });
}
