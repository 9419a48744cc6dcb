"""What the browser suite's files share: the desktop program's side
(velmora --script in a folder like the page's), pictures and zips read
back, and PageTest, a fresh browser (so fresh browser storage) per test."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest
import zlib

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

import browser

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
SCRIPTS = os.path.join(HERE, 'scripts')
FIXTURES = os.path.join(HERE, 'fixtures')
# Filled in by run_web_tests.py: the built site and the desktop program.
SETTINGS = {}



# --- The desktop program's side.


def read_bytes(path):
    with open(path, 'rb') as f:
        return f.read()


def read_text(path):
    with open(path) as f:
        return f.read()


def read_png_rgb(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB PNG without interlace."""
    data = read_bytes(path)
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat, width, height = 8, b'', 0, 0
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], 'big')
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height = int.from_bytes(body[0:4], 'big'), int.from_bytes(body[4:8], 'big')
            assert body[8] == 8 and body[9] == 2 and body[12] == 0, 'not 8-bit RGB'
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            a = row[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def prepare_folder(folder):
    """The working folder as the page has it on its first start: the starter
    library's two folders and its schematics."""
    library = os.path.join(SOURCE, 'library')
    for sub in ('defiles', 'diagrams'):
        shutil.copytree(os.path.join(library, sub), os.path.join(folder, sub), dirs_exist_ok=True)
    for name in os.listdir(library):
        if name.lower().endswith('.sch'):
            shutil.copy(os.path.join(library, name), os.path.join(folder, name))


def folder_files(folder):
    """{name: bytes} of every file below folder, names with '/'."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, 'rb') as f:
                files[os.path.relpath(path, folder).replace(os.sep, '/')] = f.read()
    return files


class Desktop:
    """velmora --script in a fresh working folder like the page's."""

    def __init__(self, extra_files=None):
        self.top = tempfile.mkdtemp(prefix='velmora-web-desktop-')
        self.folder = os.path.join(self.top, 'work')
        os.mkdir(self.folder)
        prepare_folder(self.folder)
        for name, data in (extra_files or {}).items():
            with open(os.path.join(self.folder, name), 'wb') as f:
                f.write(data)

    def run(self, script, arguments=()):
        """Runs the script; returns (width, height, rows of RGB) of the final screen."""
        script_path = os.path.join(self.top, 'script.txt')
        shot = os.path.join(self.top, 'screen.png')
        with open(script_path, 'w') as f:
            f.write(script)
        result = subprocess.run([SETTINGS['velmora'], '--script', script_path, '--screenshot', shot] + list(arguments),
                                cwd=self.folder, capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise AssertionError('velmora --script failed (%d): %s' % (result.returncode, result.stderr))
        return read_png_rgb(shot)

    def files(self):
        return folder_files(self.folder)

    def close(self):
        shutil.rmtree(self.top, ignore_errors=True)


# The default 16-colour palette, as the page's screen() gives indexes.
PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
           (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
           (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def differing_pixels(page_screen, desktop_screen):
    """Where the two screens differ: a list of (x, y), at most 10."""
    width, height, pixels = page_screen
    d_width, d_height, rows = desktop_screen
    if (width, height) != (d_width, d_height):
        return ['size %dx%d against %dx%d' % (width, height, d_width, d_height)]
    found = []
    for y in range(height):
        row = rows[y]
        for x in range(width):
            if PALETTE[pixels[y * width + x]] != tuple(row[x * 3:x * 3 + 3]):
                found.append((x, y))
                if len(found) >= 10:
                    return found
    return found


def is_recovery_file(name):
    return name.startswith('.velmora-')


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def wait_for(condition, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return condition()


def unzipped(data):
    import io
    import zipfile
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        assert z.testzip() is None, 'a member of the zip fails its check'
        return {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}


class PageTest(unittest.TestCase):
    """Each test gets a fresh browser (so fresh browser storage) and a fresh
    desktop working folder."""

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(SETTINGS['site'])

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.page = browser.Browser()
        self.addCleanup(self.page.close)
        self.page.open(self.server.url)

    def desktop(self, extra_files=None):
        desktop = Desktop(extra_files)
        self.addCleanup(desktop.close)
        return desktop

    def assertSameScreen(self, desktop_screen, what):
        differences = differing_pixels(self.page.screen(), desktop_screen)
        self.assertEqual(differences, [], what + ': the page and the desktop screens differ at these pixels')

    def feed(self, text):
        self.assertIsNone(self.page.feed(text))

    def page_files(self):
        # The recovery file of the running editor: a desktop run that ended
        # took its own away.
        return {name: self.page.read_file(name) for name in self.page.list_files() if not is_recovery_file(name)}

    def assertSameFiles(self, desktop_files, what):
        page_files = self.page_files()
        self.assertEqual(sorted(page_files), sorted(desktop_files), what + ': the folders hold other files')
        for name, data in desktop_files.items():
            self.assertEqual(page_files[name], data, what + ': ' + name + ' differs')

    def wait_until_waiting(self):
        # An empty feed resolves once the program has read all input so far.
        time.sleep(0.2)
        self.feed('')

    def click_pixel(self, x, y):
        """A real click on the middle of screen pixel (x, y), wherever the canvas is shown."""
        driver = self.page.driver
        rect = driver.execute_script(
            'const r = document.getElementById("screen").getBoundingClientRect();'
            'return [r.left, r.top, r.width, r.height];')
        width, height, _ = self.page.screen()
        css_x = (x + 0.5) * rect[2] / width
        css_y = (y + 0.5) * rect[3] / height
        canvas = driver.find_element(By.ID, 'screen')
        # Offsets count from the element's middle.
        ActionChains(driver).move_to_element_with_offset(canvas, css_x - rect[2] / 2, css_y - rect[3] / 2) \
            .click().perform()
        self.wait_until_waiting()

    def print_small(self):
        """SMALL.SCH loaded and printed; its bytes."""
        small = read_bytes(os.path.join(FIXTURES, 'SMALL.SCH'))
        self.page.write_file('SMALL.SCH', small)
        self.feed('key Space\nmenu File > Load Diagram\ntype small\nkey Enter\nkey y\n'
                  'menu File > Print Drawing > Total\n')
        return small
