// Said until the title screen shows, and instead of it when the program
// cannot be loaded: a black screen alone leaves nobody the wiser. An
// ordinary script, since a page opened from the disk as a file runs none of
// the page's modules.
'use strict';
document.getElementById('status').textContent = location.protocol === 'file:'
  ? 'The editor could not be loaded (a page opened from the disk as a file cannot fetch its program). ' +
    'The page needs all of its files from a web server (make serve, or any static server).'
  : 'Loading the editor…';
