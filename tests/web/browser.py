"""The browser edition in real headless Chromium: a static server for the
built page, a browser driven through WebDriver, and window.velmora."""
import base64
import functools
import http.server
import os
import shutil
import socketserver
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

BROWSER_ARGUMENTS = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--window-size=1024,900',
]


def find_program(setting, names):
    """A program named by an environment setting, else the first of names on PATH."""
    chosen = os.environ.get(setting)
    if chosen:
        return chosen
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError('none of %s found on PATH; set %s' % (', '.join(names), setting))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the page without caching, so a reload loads it again."""
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{'.wasm': 'application/wasm'})

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def log_message(self, *args):
        pass


class Server:
    """The built site on 127.0.0.1, on a port of its own."""

    def __init__(self, site):
        handler = functools.partial(QuietHandler, directory=site)
        socketserver.TCPServer.allow_reuse_address = True
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.url = 'http://127.0.0.1:%d/' % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One headless Chromium with a fresh profile (so fresh browser storage)
    and a download folder of its own."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='velmora-chromium-')
        self.downloads = tempfile.mkdtemp(prefix='velmora-downloads-')
        options = webdriver.ChromeOptions()
        options.binary_location = find_program('VELMORA_CHROMIUM', ['chromium', 'chromium-browser', 'google-chrome'])
        arguments = list(BROWSER_ARGUMENTS) + ['--user-data-dir=' + self.profile]
        if os.geteuid() == 0:
            arguments.append('--no-sandbox')
        for argument in arguments:
            options.add_argument(argument)
        options.add_experimental_option('prefs', {
            'download.default_directory': self.downloads,
            'download.prompt_for_download': False,
        })
        service = Service(executable_path=find_program('VELMORA_CHROMEDRIVER', ['chromedriver']))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_script_timeout(120)
        self.driver.execute_cdp_cmd('Page.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': self.downloads})

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)
            shutil.rmtree(self.downloads, ignore_errors=True)

    def open(self, url):
        """Loads the page and waits until the title screen awaits input."""
        self.driver.get(url)
        self.wait_ready()

    def wait_ready(self):
        error = self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'window.velmora.ready.then(() => done(null), (e) => done(String(e)));')
        if error:
            raise AssertionError('the page did not start: ' + error)

    def feed(self, text):
        """Feeds script lines; None when every event was read, else the message."""
        return self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'window.velmora.feed(arguments[0]).then(() => done(null), (e) => done(String(e.message || e)));', text)

    def screen(self):
        """(width, height, bytes of palette indexes)."""
        result = self.driver.execute_script(
            'const s = window.velmora.screen(); let text = "";'
            'for (let i = 0; i < s.pixels.length; i += 8192)'
            '  text += String.fromCharCode.apply(null, s.pixels.subarray(i, i + 8192));'
            'return [s.width, s.height, btoa(text)];')
        return result[0], result[1], base64.b64decode(result[2])

    def read_file(self, name):
        """The bytes of a file of the working folder, or None."""
        result = self.driver.execute_script(
            'const b = window.velmora.readFile(arguments[0]); if (!b) return null; let text = "";'
            'for (let i = 0; i < b.length; i += 8192) text += String.fromCharCode.apply(null, b.subarray(i, i + 8192));'
            'return btoa(text);', name)
        return None if result is None else base64.b64decode(result)

    def write_file(self, name, data):
        self.driver.execute_script(
            'const text = atob(arguments[1]); const bytes = new Uint8Array(text.length);'
            'for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);'
            'window.velmora.writeFile(arguments[0], bytes);', name, base64.b64encode(data).decode('ascii'))

    def list_files(self):
        return self.driver.execute_script('return window.velmora.listFiles();')
