"""Serves the browser edition's page on 127.0.0.1: only the page's own files
at the top of the built folder, never the build's (the CMake folder, caches,
compile commands), nor any other file or folder.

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


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = PAGE_KINDS

    def send_head(self):
        path = urllib.parse.unquote(self.path.split('?', 1)[0].split('#', 1)[0])
        name = 'index.html' if path == '/' else path[1:]
        full = os.path.join(self.directory, name)
        if ('/' in name or name.startswith('.') or os.path.splitext(name)[1] not in PAGE_KINDS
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
    if not os.path.isfile(os.path.join(site, 'index.html')):
        sys.exit('serve_web.py: %s holds no built page (make web builds it)' % site)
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
