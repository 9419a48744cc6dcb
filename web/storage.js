// Keeping the working folder in the browser's storage, with one writer.
//
// The tab that holds the lock "velmora-working-folder" keeps the folder: it
// mounts it from IndexedDB (the runtime's IDBFS) and writes it back after
// every change. Any other tab gets a copy in memory only, never written back
// (the runtime's fsync would otherwise copy the whole folder over the
// storage), and keeps what it changes apart: in a database of its own, under
// its tab's id. Each tab holds a lock of its own while it lives; once it is
// gone (closed, reloaded, crashed), the keeping tab takes its saves into the
// folder, beside (never over) files of the same name that hold other bytes,
// and its recovery file under a name of its own, so a later start offers it.
import { filesBelow, freeName, readAnyCase, sameBytes, writeWithParents } from './folder.js';

const FOLDER_LOCK = 'velmora-working-folder';
const TAB_LOCK = 'velmora-tab-';
const APART_DB = 'velmora-apart', APART_STORE = 'files';
// IDBFS keeps a mount point's files in the database named after it.
const IDBFS_STORE = 'FILE_DATA', IDBFS_VERSION = 21;
const CHANNEL = 'velmora-folder';
// A page being reloaded lets the folder go only as it goes, so a new one
// waits this long for it before taking itself for a second tab.
const FOLDER_WAIT_MS = 1500;
const RECOVERY = /^\.velmora-(.+)\.recovery$/;

function request(req) {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

function done(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = transaction.onabort = () => reject(transaction.error || new Error('aborted'));
  });
}

function openApart() {
  const req = indexedDB.open(APART_DB, 1);
  req.onupgradeneeded = () => req.result.createObjectStore(APART_STORE);
  return request(req);
}

// A lock held for as long as the page lives; resolves true once held, false
// when not granted within wait (or the browser has no locks: then true).
function holdForever(name, waitMs) {
  if (!navigator.locks) return Promise.resolve(true);
  return new Promise((resolve) => {
    const options = {};
    let timer = null;
    if (waitMs !== undefined && window.AbortController) {
      const giveUp = new AbortController();
      timer = setTimeout(() => giveUp.abort(), waitMs);
      options.signal = giveUp.signal;
    }
    navigator.locks.request(name, options, () => {
      clearTimeout(timer);
      resolve(true);
      return new Promise(() => {});
    }).catch(() => resolve(false));
  });
}

// Whether a name is one of the program's own files in the making (a save's
// temporary, a lock): never taken over from a gone tab.
function isInternal(name) {
  const leaf = name.split('/').pop();
  return leaf.startsWith('.') && !RECOVERY.test(leaf);
}

export function isRecoveryFile(name) { return RECOVERY.test(name); }

export class FolderKeeper {
  // FS: the runtime's file system; folder: where the working folder is
  // mounted; say(text), add(text): the page's status line; stemMax: the editor's
  // file-name limit; changed(): the folder changed under the page.
  constructor(FS, folder, { say, add, stemMax, changed }) {
    this.FS = FS;
    this.folder = folder;
    this.say = say;
    this.add = add;
    this.stemMax = stemMax;
    this.changed = changed;
    this.tab = Date.now().toString(36) + Math.random().toString(36).slice(2, 8);
    this.keeps = false;
    this.flushing = null;    // the flush under way
    this.again = false;      // a change came while it ran
    this.timer = null;
    this.atStart = new Map();  // a second tab's copy as it started: name -> bytes
    this.apart = new Map();    // what it keeps apart so far: name -> bytes
    this.watched = new Set();  // tabs whose end the keeping tab waits for
    this.asked = false;        // for storage that lasts
  }

  // Takes the folder (or a copy of it) into FS. Returns whether this tab keeps it.
  async start() {
    const FS = this.FS;
    await holdForever(TAB_LOCK + this.tab);
    this.keeps = await holdForever(FOLDER_LOCK, FOLDER_WAIT_MS);
    FS.mkdir(this.folder);
    let readable = true;
    if (this.keeps) {
      FS.mount(FS.filesystems.IDBFS, {}, this.folder);
      readable = await new Promise((resolve) => FS.syncfs(true, (error) => resolve(!error)));
    } else {
      FS.mount(FS.filesystems.MEMFS, {}, this.folder);
      try {
        await this.copyStored();
      } catch (e) {
        readable = false;
      }
      for (const [name, bytes] of filesBelow(FS, this.folder)) this.atStart.set(name, bytes);
    }
    if (!readable) this.say('The browser\'s storage cannot be read; files last only until the page is closed.');
    if ('BroadcastChannel' in window) {
      this.channel = new BroadcastChannel(CHANNEL);
      this.channel.onmessage = (e) => { if (this.keeps && e.data && e.data.apart) this.watch(e.data.apart); };
    }
    if (this.keeps) await this.takeGoneTabs();
    return this.keeps;
  }

  // A second tab's copy of the folder, read straight from IDBFS's database.
  async copyStored() {
    const db = await new Promise((resolve, reject) => {
      const req = indexedDB.open(this.folder, IDBFS_VERSION);
      req.onupgradeneeded = () => {
        const store = req.result.createObjectStore(IDBFS_STORE);
        store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    try {
      const store = db.transaction(IDBFS_STORE, 'readonly').objectStore(IDBFS_STORE);
      const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
      const entries = keys.map((k, i) => [String(k), values[i]]).sort((a, b) => a[0].localeCompare(b[0]));
      for (const [path, entry] of entries) {
        if (!path.startsWith(this.folder + '/')) continue;
        if (this.FS.isDir(entry.mode)) {
          if (!this.FS.analyzePath(path).exists) writeDir(this.FS, path);
        } else if (entry.contents) {
          writeWithParents(this.FS, path, new Uint8Array(entry.contents));
        }
      }
    } finally {
      db.close();
    }
  }

  // --- The keeping tab.

  // The saves of tabs that are gone, taken in before the editor starts; the
  // end of those still open is waited for.
  async takeGoneTabs() {
    let tabs = [];
    try {
      const db = await openApart();
      const keys = await request(db.transaction(APART_STORE, 'readonly').objectStore(APART_STORE).getAllKeys());
      db.close();
      tabs = [...new Set(keys.map((k) => k[0]))].filter((t) => t !== this.tab);
    } catch (e) {
      return;
    }
    for (const tab of tabs) {
      const gone = !navigator.locks || await navigator.locks.request(TAB_LOCK + tab, { ifAvailable: true },
        async (lock) => { if (lock) await this.takeTab(tab); return !!lock; });
      if (!gone) this.watch(tab);
    }
  }

  watch(tab) {
    if (this.watched.has(tab) || tab === this.tab || !navigator.locks) return;
    this.watched.add(tab);
    navigator.locks.request(TAB_LOCK + tab, async () => {
      this.watched.delete(tab);
      const taken = await this.takeTab(tab);
      if (taken.length) {
        this.say('Another tab of the editor has closed; what it saved is in the working folder: ' +
                 taken.join(', ') + '.');
        this.changed();
      }
    });
  }

  // Takes a gone tab's saves into the folder; the names they got.
  async takeTab(tab) {
    const db = await openApart();
    try {
      const range = IDBKeyRange.bound([tab, ''], [tab, '\uffff']);
      const store = db.transaction(APART_STORE, 'readonly').objectStore(APART_STORE);
      const [keys, values] = await Promise.all([request(store.getAllKeys(range)), request(store.getAll(range))]);
      const taken = [];
      keys.forEach((key, i) => {
        const name = key[1], bytes = values[i];
        if (isInternal(name)) return;
        const leaf = name.split('/').pop(), recovery = RECOVERY.exec(leaf);
        let target;
        if (recovery) {
          target = '.velmora-' + tab + '-' + recovery[1] + '.recovery';
        } else {
          target = freeName(name, bytes, this.stemMax, (n) => readAnyCase(this.FS, this.folder, n));
          const there = this.read(target);
          if (there && sameBytes(there, bytes)) return;
          taken.push(target === name ? name : target + ' (beside ' + name + ')');
        }
        writeWithParents(this.FS, this.folder + '/' + target, bytes);
      });
      await this.flush();
      const removal = db.transaction(APART_STORE, 'readwrite');
      removal.objectStore(APART_STORE).delete(range);
      await done(removal);
      return taken;
    } finally {
      db.close();
    }
  }

  read(name) {
    try {
      return this.FS.readFile(this.folder + '/' + name);
    } catch (e) {
      return null;
    }
  }

  // --- Writing.

  // The folder changed: written at once (after the change under way).
  // Resolves once it is in the browser's storage.
  soon() {
    if (!this.timer) {
      this.timer = new Promise((resolve) => setTimeout(() => {
        this.timer = null;
        resolve(this.flush());
      }, 0));
    }
    return this.timer;
  }

  // Writes what changed: the keeping tab the folder, another tab its saves
  // apart. One at a time, again when more came meanwhile.
  async flush() {
    if (this.flushing) {
      this.again = true;
      return this.flushing.then(() => this.flush());
    }
    this.again = false;
    this.flushing = (this.keeps ? this.writeFolder() : this.writeApart()).catch((error) => {
      this.say('The browser did not keep the working folder: ' + (error && error.message ? error.message : error));
    });
    try {
      await this.flushing;
    } finally {
      this.flushing = null;
    }
  }

  writeFolder() {
    return new Promise((resolve, reject) => {
      const mount = this.FS.lookupPath(this.folder).node.mount;
      mount.type.syncfs(mount, false, (error) => (error ? reject(error) : resolve()));
    });
  }

  async writeApart() {
    const wanted = new Map();
    for (const [name, bytes] of filesBelow(this.FS, this.folder)) {
      if (isInternal(name)) continue;
      const before = this.atStart.get(name);
      if (!before || !sameBytes(before, bytes)) wanted.set(name, bytes);
    }
    const puts = [...wanted].filter(([name, bytes]) => !this.apart.has(name) || !sameBytes(this.apart.get(name), bytes));
    const removals = [...this.apart.keys()].filter((name) => !wanted.has(name));
    if (!puts.length && !removals.length) return;
    const db = await openApart();
    try {
      const transaction = db.transaction(APART_STORE, 'readwrite');
      const store = transaction.objectStore(APART_STORE);
      for (const [name, bytes] of puts) store.put(bytes, [this.tab, name]);
      for (const name of removals) store.delete([this.tab, name]);
      await done(transaction);
    } finally {
      db.close();
    }
    this.apart = wanted;
    if (this.channel) this.channel.postMessage({ apart: this.tab });
  }

  // At the first save the browser is asked to keep the storage for good
  // (not to clear it when space runs short); a refusal is said.
  askToLast() {
    if (this.asked || !navigator.storage || !navigator.storage.persist) return;
    this.asked = true;
    // After the save's own message, which the note is added to.
    this.soon().then(() => (navigator.storage.persisted ? navigator.storage.persisted() : false))
      .then((already) => already || navigator.storage.persist())
      .then((granted) => {
        if (!granted) {
          this.add('The browser does not promise to keep the working folder: it may clear it when space runs ' +
                   'short. Download what you want to keep, or take a backup of the whole folder.');
        }
      }, () => {});
  }

  // Leaving the page: whatever waits goes now, as far as the browser lets it.
  leave() {
    if (this.timer || this.again) this.flush();
  }
}

function writeDir(FS, path) {
  const parts = path.split('/');
  for (let i = 2; i <= parts.length; i++) {
    const dir = parts.slice(0, i).join('/');
    if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
  }
}
