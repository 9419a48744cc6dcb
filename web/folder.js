// The working folder's tree in the program's file system (FS, the runtime's
// own), shared by the page and the conversion worker: walking it, making
// the folders above a file, emptying it; and the names the editor's file
// fields can take.

// [[name, bytes]] of every file below dir, in the order of their names,
// names with '/' from dir.
export function filesBelow(FS, dir, prefix = '', found = []) {
  for (const entry of FS.readdir(dir).sort()) {
    if (entry === '.' || entry === '..') continue;
    const full = dir + '/' + entry;
    const mode = FS.stat(full).mode;
    if (FS.isDir(mode)) filesBelow(FS, full, prefix + entry + '/', found);
    else if (FS.isFile(mode)) found.push([prefix + entry, FS.readFile(full)]);
  }
  return found;
}

// The names alone, without reading the files.
export function namesBelow(FS, dir, prefix = '', found = []) {
  for (const entry of FS.readdir(dir).sort()) {
    if (entry === '.' || entry === '..') continue;
    const full = dir + '/' + entry;
    const mode = FS.stat(full).mode;
    if (FS.isDir(mode)) namesBelow(FS, full, prefix + entry + '/', found);
    else if (FS.isFile(mode)) found.push(prefix + entry);
  }
  return found;
}

// The bytes of the file of dir named name in any letter case, or null.
export function readAnyCase(FS, dir, name) {
  const lower = name.toLowerCase();
  const found = namesBelow(FS, dir).find((n) => n.toLowerCase() === lower);
  return found ? FS.readFile(dir + '/' + found) : null;
}

// Makes every folder above the file at path (an absolute path).
export function makeParents(FS, path) {
  const parts = path.split('/');
  for (let i = 2; i < parts.length; i++) {
    const dir = parts.slice(0, i).join('/');
    if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
  }
}

// Writes bytes at path, making the folders above it.
export function writeWithParents(FS, path, bytes) {
  makeParents(FS, path);
  FS.writeFile(path, bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
}

// Removes everything below dir, keeping dir.
export function removeTree(FS, dir) {
  for (const entry of FS.readdir(dir)) {
    if (entry === '.' || entry === '..') continue;
    const full = dir + '/' + entry;
    if (FS.isDir(FS.stat(full).mode)) {
      removeTree(FS, full);
      FS.rmdir(full);
    } else {
      FS.unlink(full);
    }
  }
}

export function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

function split(name) {
  const slash = name.lastIndexOf('/');
  const dir = name.slice(0, slash + 1), leaf = name.slice(slash + 1);
  const dot = leaf.lastIndexOf('.');
  return { dir, stem: dot > 0 ? leaf.slice(0, dot) : leaf, extension: dot > 0 ? leaf.slice(dot) : '' };
}

// Whether the editor's file fields take the file name (the leaf of name):
// at most stemMax letters, digits, '_' or '-' before the extension.
export function fitsFileField(name, stemMax) {
  const { stem, extension } = split(name);
  return stem.length <= stemMax && /^[A-Za-z0-9_-]+$/.test(stem) && /^[.A-Za-z0-9_-]*$/.test(extension);
}

// A name for bytes that the editor's file fields take and that holds no
// other bytes: name itself when it fits and is free (or holds these bytes),
// else its letters in capitals shortened, then with a count (AMPLIFIE.SCH,
// AMPLIFI1.SCH ...). readName(n) gives the bytes of a file of the folder in
// any letter case, or null. keepFitting: a name that fits is kept even when
// it holds other bytes (the caller asks before replacing them).
export function freeName(name, bytes, stemMax, readName, keepFitting = false) {
  if (fitsFileField(name, stemMax)) {
    const there = readName(name);
    if (keepFitting || !there || sameBytes(there, bytes)) return name;
  }
  const { dir, stem, extension } = split(name);
  const tidy = stem.replace(/[^A-Za-z0-9_-]/g, '').toUpperCase() || 'FILE';
  const ext = extension.replace(/[^.A-Za-z0-9_-]/g, '').toUpperCase();
  for (let n = fitsFileField(name, stemMax) ? 1 : 0; ; n++) {
    const count = n === 0 ? '' : String(n);
    const candidate = dir + tidy.slice(0, stemMax - count.length) + count + ext;
    const there = readName(candidate);
    // The same file again goes where it went before.
    if (!there || sameBytes(there, bytes)) return candidate;
  }
}
