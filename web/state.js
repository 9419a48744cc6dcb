// What the page's modules share: the one page, filled in by page.js.
export const page = {
  module: null,        // the program, once loaded
  running: false,      // a run of the editor is under way
  keeper: null,        // the FolderKeeper of the working folder
  screen: null,        // the screen's module (show, showKeysAway)
  conversions: [],     // what the program offers: {action, label, command, suffix, folder}
  fileStemMax: 0,
  panelRenaming: false,  // a rename of the panel's is under way, no save of the editor's      // the editor's file-name limit, from the program
  say(text) { document.getElementById('status').textContent = text; },
  // Adds to what the status line says (a note that comes while a message stands).
  add(text) {
    const status = document.getElementById('status');
    status.textContent = status.textContent ? status.textContent + ' ' + text : text;
  },
  // Filled in by page.js: the folder's files.
  listFiles: () => [],
  readFile: () => null,
  removeFile: () => {},
  isRecoveryFile: () => false,
};
