"""Serves the browser edition's page on 127.0.0.1: only the page's own files
(those the build lists in page-files.txt beside them), never the build's
(the CMake folder, caches, compile commands), nor any other file or folder,
and never through a symbolic link.

usage: serve_web.py BUILD-WEB PORT
"""
import functools
import http.server
import os
import sys
import urllib.parse

# What the page loads, by its kinds of file; anything else is not served.
PAGE_KINDS = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
              '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
              '.svg': 'image/svg+xml'}


# The build's list of what the page is made of, one name a line.
PAGE_LIST = 'page-files.txt'


def page_files(site):
    with open(os.path.join(site, PAGE_LIST)) as f:
        return {line.strip() for line in f if line.strip()}


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = PAGE_KINDS
    files = frozenset()

    def send_head(self):
        path = urllib.parse.unquote(self.path.split('?', 1)[0].split('#', 1)[0])
        name = 'index.html' if path == '/' else path[1:]
        full = os.path.join(self.directory, name)
        # A link could lead anywhere, so none is followed, even to a page file.
        if (name not in self.files or os.path.splitext(name)[1] not in PAGE_KINDS or os.path.islink(full)
                or not os.path.isfile(full)):
            self.send_error(404, 'Not one of the page\'s files')
            return None
        self.path = '/' + name
        return super().send_head()

    def list_directory(self, path):
        self.send_error(404, 'No listing')
        return None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    site, port = sys.argv[1], int(sys.argv[2])
    if not os.path.isfile(os.path.join(site, 'index.html')) or not os.path.isfile(os.path.join(site, PAGE_LIST)):
        sys.exit('serve_web.py: %s holds no built page (make web builds it)' % site)
    PageHandler.files = frozenset(page_files(site))
    handler = functools.partial(PageHandler, directory=os.path.abspath(site))
    try:
        server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    except OSError as error:
        sys.exit('serve_web.py: cannot serve on 127.0.0.1 port %d: %s (another port: make serve PORT=...)'
                 % (port, error.strerror))
    print('Serving the page on http://127.0.0.1:%d/ (Ctrl+C stops)' % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
