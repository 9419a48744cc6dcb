"""The browser edition in real headless Chromium, checked against the
desktop program: the same scripts fed to the page and to velmora --script
give the same files byte for byte and the same screen pixel for pixel.

usage: run_web_tests.py --site BUILD-WEB --velmora VELMORA [unittest options]
"""
import argparse
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
SCRIPTS = os.path.join(HERE, 'scripts')
FIXTURES = os.path.join(HERE, 'fixtures')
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


class StartTest(PageTest):
    def test_the_page_starts_to_the_title_screen(self):
        width, height, _ = self.page.screen()
        self.assertEqual((width, height), (640, 400))
        self.assertSameScreen(self.desktop().run(''), 'title screen')
        canvas = self.page.driver.find_element(By.ID, 'screen')
        self.assertEqual((canvas.get_property('width'), canvas.get_property('height')), (640, 400))
        # Shown at 4:3 with square-edged pixels, however many lines the screen has.
        shown = self.page.driver.execute_script(
            'const c = document.getElementById("screen"); const r = c.getBoundingClientRect();'
            'return [r.width, r.height, getComputedStyle(c).imageRendering];')
        self.assertAlmostEqual(shown[0] * 3 / 4, shown[1], delta=0.01)
        self.assertEqual(shown[2], 'pixelated')

    def test_the_canvas_is_drawn_only_when_the_screen_changed(self):
        driver = self.page.driver
        driver.execute_script(
            'window.drawn = 0; const put = CanvasRenderingContext2D.prototype.putImageData;'
            'CanvasRenderingContext2D.prototype.putImageData = function (...a) { window.drawn++; return put.apply(this, a); };')
        time.sleep(2.5)  # the idle editor wakes now and then; nothing changed
        self.assertEqual(driver.execute_script('return window.drawn;'), 0)
        self.feed('key Space\n')
        self.assertGreaterEqual(driver.execute_script('return window.drawn;'), 1)
        drawn = driver.execute_script('return window.drawn;')
        self.feed('key Esc\n')  # nothing to escape from: the screen stays
        time.sleep(1.5)
        self.assertEqual(driver.execute_script('return window.drawn;'), drawn)

    def test_the_first_start_holds_the_starter_library_and_the_example(self):
        desktop = self.desktop()
        self.assertSameFiles(desktop.files(), 'first start')
        self.assertIn('EXAMPLE.SCH', self.page.list_files())


class ScriptTest(PageTest):
    """The scenario scripts, fed to the page and run by velmora --script."""

    def check_script(self, name, makes):
        script = read_text(os.path.join(SCRIPTS, name))
        desktop = self.desktop()
        desktop_screen = desktop.run(script)
        self.feed(script)
        self.assertSameScreen(desktop_screen, name)
        desktop_files = desktop.files()
        for made in makes:
            self.assertIn(made, sorted(desktop_files), name + ' is expected to make ' + made)
        self.assertSameFiles(desktop_files, name)

    def test_save_new(self):
        self.check_script('save_new.txt', ['BOARD1.SCH'])

    def test_draw_lines(self):
        self.check_script('draw_lines.txt', ['LINES.SCH'])

    def test_arc_pick(self):
        self.check_script('arc_pick.txt', [])

    def test_example_exports(self):
        self.check_script('example_exports.txt', ['out.dxf', 'out.nlt'])

    def test_library_netlist(self):
        self.check_script('library_netlist.txt', ['first.nlt'])

    def test_feeds_in_pieces_give_the_same_as_one_script(self):
        script = read_text(os.path.join(SCRIPTS, 'draw_lines.txt'))
        lines = script.splitlines(True)
        desktop = self.desktop()
        desktop_screen = desktop.run(script)
        for start in range(0, len(lines), 3):
            self.feed(''.join(lines[start:start + 3]))
        self.assertSameScreen(desktop_screen, 'fed three lines at a time')
        self.assertSameFiles(desktop.files(), 'fed three lines at a time')

    def test_a_bad_line_is_refused_with_its_number_and_nothing_of_it_is_read(self):
        message = self.page.feed('key Space\njump 1 2\n')
        self.assertIsNotNone(message)
        self.assertIn(':2:', message)
        self.assertIn('jump 1 2', message)
        self.assertIn('screenshot', self.page.feed('screenshot x.png\n'))
        # Neither feed moved the program on from the title screen.
        self.assertSameScreen(self.desktop().run(''), 'after refused feeds')

    def test_a_menu_path_that_is_not_there_rejects_the_feed(self):
        message = self.page.feed('key Space\nmenu File > Nothing\n')
        self.assertIsNotNone(message)
        self.assertIn("no menu entry 'File > Nothing'", message)


class FileTest(PageTest):
    def upload(self, *paths):
        chooser = self.page.driver.find_element(By.ID, 'upload')
        chooser.send_keys('\n'.join(paths))
        deadline = time.time() + 10
        names = [os.path.basename(p) for p in paths]
        while time.time() < deadline and not all(n in self.page.list_files() for n in names):
            time.sleep(0.05)

    def test_upload_through_the_file_chooser(self):
        small = os.path.join(FIXTURES, 'SMALL.SCH')
        self.upload(small)
        self.assertEqual(self.page.read_file('SMALL.SCH'), read_bytes(small))
        script = 'key Space\nmenu File > Load Diagram\ntype small\nkey Enter\nkey y\n'
        desktop = self.desktop({'SMALL.SCH': read_bytes(small)})
        desktop_screen = desktop.run(script)
        self.feed(script)
        self.assertSameScreen(desktop_screen, 'the uploaded drawing loaded')

    def test_files_dropped_on_the_page_go_into_the_working_folder(self):
        small = read_bytes(os.path.join(FIXTURES, 'SMALL.SCH'))
        self.page.driver.execute_script(
            'const text = atob(arguments[0]); const bytes = new Uint8Array(text.length);'
            'for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);'
            'const files = new DataTransfer(); files.items.add(new File([bytes], "DROPPED.SCH"));'
            'document.getElementById("panel").dispatchEvent('
            '  new DragEvent("drop", {dataTransfer: files, bubbles: true, cancelable: true}));',
            base64.b64encode(small).decode('ascii'))
        deadline = time.time() + 10
        while time.time() < deadline and self.page.read_file('DROPPED.SCH') is None:
            time.sleep(0.05)
        self.assertEqual(self.page.read_file('DROPPED.SCH'), small)

    def test_a_damaged_file_from_disk_gives_the_desktop_message_box(self):
        bad = os.path.join(FIXTURES, 'BAD.SCH')
        self.upload(bad)
        script = 'key Space\nmenu File > Load Diagram\ntype bad\nkey Enter\nkey y\n'
        desktop = self.desktop({'BAD.SCH': read_bytes(bad)})
        desktop_screen = desktop.run(script)
        self.feed(script)
        self.assertSameScreen(desktop_screen, 'the damaged file message')
        # What could be read is shown once the box is closed.
        desktop_screen = desktop.run(script + 'key Enter\n')
        self.feed('key Enter\n')
        self.assertSameScreen(desktop_screen, 'after the message')

    def test_download_of_a_saved_file(self):
        self.feed(read_text(os.path.join(SCRIPTS, 'draw_lines.txt')))
        saved = self.page.read_file('LINES.SCH')
        self.assertIsNotNone(saved)
        deadline = time.time() + 5
        clicked = False
        while time.time() < deadline and not clicked:
            # Found and clicked in one step: the list is rebuilt as the folder changes.
            clicked = self.page.driver.execute_script(
                'const a = Array.from(document.querySelectorAll("#files a")).find((a) => a.textContent === arguments[0]);'
                'if (!a) return false; a.click(); return true;', 'LINES.SCH')
            time.sleep(0.05)
        self.assertTrue(clicked, 'no download link for LINES.SCH')
        target = os.path.join(self.page.downloads, 'LINES.SCH')
        deadline = time.time() + 10
        while time.time() < deadline and not os.path.exists(target):
            time.sleep(0.05)
        self.assertTrue(os.path.exists(target), 'nothing was downloaded')
        time.sleep(0.2)
        self.assertEqual(read_bytes(target), saved)

    def test_a_reload_keeps_the_saved_drawing(self):
        script = read_text(os.path.join(SCRIPTS, 'draw_lines.txt'))
        self.feed(script)
        saved = self.page.read_file('LINES.SCH')
        self.assertIsNotNone(saved)
        time.sleep(1.0)  # a written file reaches the storage within a second
        self.page.driver.refresh()
        self.page.wait_ready()
        self.assertEqual(self.page.read_file('LINES.SCH'), saved)
        # The reloaded page keeps the folder again (it is no second page).
        self.assertEqual(self.page.driver.find_element(By.ID, 'status').text, '')
        load = 'key Space\nmenu File > Load Diagram\ntype lines\nkey Enter\nkey y\n'
        desktop = self.desktop()
        desktop_screen = desktop.run(script + load)
        self.feed(load)
        self.assertSameScreen(desktop_screen, 'the saved drawing after the reload')

    def test_a_second_page_does_not_undo_the_first_pages_saves(self):
        driver = self.page.driver
        first = driver.current_window_handle
        driver.switch_to.new_window('tab')
        driver.get(self.server.url)
        self.page.wait_ready()
        self.assertIn('open in another tab', driver.find_element(By.ID, 'status').text)
        second = driver.current_window_handle
        driver.switch_to.window(first)
        script = read_text(os.path.join(SCRIPTS, 'draw_lines.txt'))
        self.feed(script)
        saved = self.page.read_file('LINES.SCH')
        self.assertIsNotNone(saved)
        driver.switch_to.window(second)
        self.feed('key Space\nmenu File > Save Diagram\ntype other\nkey Enter\nkey y\n')
        time.sleep(1.5)
        driver.close()
        driver.switch_to.window(first)
        driver.refresh()
        self.page.wait_ready()
        self.assertEqual(self.page.read_file('LINES.SCH'), saved)
        self.assertIsNone(self.page.read_file('OTHER.SCH'))

    def test_write_file_puts_a_file_into_a_subfolder(self):
        self.page.write_file('diagrams/NEW.DIA', b'1\r\n')
        self.assertEqual(self.page.read_file('diagrams/NEW.DIA'), b'1\r\n')
        self.assertIn('diagrams/NEW.DIA', self.page.list_files())
        self.assertIsNone(self.page.read_file('diagrams/NONE.DIA'))
        self.assertIsNone(self.page.read_file('../velmora/EXAMPLE.SCH'))
        self.assertIsNone(self.page.read_file('diagrams'))


class InputTest(PageTest):
    """Real key presses and pointer clicks, through the browser's own input."""

    def test_keys_reach_the_program_as_on_the_desktop(self):
        canvas = self.page.driver.find_element(By.ID, 'screen')
        canvas.click()
        ActionChains(self.page.driver).send_keys(' ').perform()
        self.wait_until_waiting()
        # Alt+F opens the File menu rather than the browser's.
        ActionChains(self.page.driver).key_down(Keys.ALT).send_keys('f').key_up(Keys.ALT).perform()
        self.wait_until_waiting()
        self.assertSameScreen(self.desktop().run('key Space\nkey Alt+F\n'), 'after Alt+F')
        ActionChains(self.page.driver).send_keys(Keys.ESCAPE).perform()
        ActionChains(self.page.driver).key_down(Keys.ALT).send_keys('x').key_up(Keys.ALT).perform()
        self.wait_until_waiting()
        self.assertSameScreen(self.desktop().run('key Space\nkey Alt+F\nkey Esc\nkey Alt+X\n'), 'after Alt+X')

    def test_ctrl_z_reaches_the_program(self):
        script = read_text(os.path.join(SCRIPTS, 'draw_lines.txt'))
        self.feed(script)
        self.page.driver.execute_script('document.getElementById("screen").focus();')
        ActionChains(self.page.driver).key_down(Keys.CONTROL).send_keys('z').key_up(Keys.CONTROL).perform()
        self.wait_until_waiting()
        self.assertSameScreen(self.desktop().run(script + 'key Ctrl+Z\n'), 'after Ctrl+Z')

    def test_a_wheel_notch_is_one_event_where_the_pointer_is(self):
        self.feed(read_text(os.path.join(SCRIPTS, 'draw_lines.txt')))
        driver = self.page.driver
        canvas = driver.find_element(By.ID, 'screen')
        rect = driver.execute_script(
            'const r = document.getElementById("screen").getBoundingClientRect(); return [r.width, r.height];')
        x, y = 200, 150
        offset_x = (x + 0.5) * rect[0] / 640 - rect[0] / 2
        offset_y = (y + 0.5) * rect[1] / 480 - rect[1] / 2
        ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(canvas, int(offset_x), int(offset_y)),
                                                0, -100).perform()
        self.wait_until_waiting()
        script = read_text(os.path.join(SCRIPTS, 'draw_lines.txt')) + 'wheel up %d %d\n' % (x, y)
        self.assertSameScreen(self.desktop().run(script), 'after a wheel notch')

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

    def test_clicks_land_on_the_same_pixels_at_every_canvas_size(self):
        self.feed('key Space\n')
        script = 'key Space\n'
        for width, height in [(1024, 900), (700, 500), (1500, 1000)]:
            self.page.driver.set_window_size(width, height)
            time.sleep(0.2)
            # The canvas keeps 4:3 whatever the window.
            shown = self.page.driver.execute_script(
                'const r = document.getElementById("screen").getBoundingClientRect(); return [r.width, r.height];')
            self.assertAlmostEqual(shown[0] * 3 / 4, shown[1], delta=0.01)
            # The File menu's title, then Escape; then a line drawn by clicks.
            for x, y in [(20, 8), (101, 120), (300, 201)]:
                self.click_pixel(x, y)
                script += 'click %d %d\n' % (x, y)
            self.feed('key Esc\nkey Esc\n')
            script += 'key Esc\nkey Esc\n'
            self.assertSameScreen(self.desktop().run(script), 'clicks at window size %dx%d' % (width, height))


class ExitTest(PageTest):
    def test_after_exit_the_page_starts_the_editor_again(self):
        script = 'key Space\nmenu Entities > Draw > Line\nwclick 1 1\nwclick 2 1\nkey Esc\nkey Alt+X\nkey Enter\n'
        self.feed(script)
        driver = self.page.driver
        self.assertTrue(driver.find_element(By.ID, 'ended').is_displayed())
        self.assertSameScreen(self.desktop().run(script), 'after Exit')
        self.assertIsNone(self.page.feed('key Space\n'))  # nothing runs to take it
        driver.find_element(By.ID, 'restart').click()
        self.wait_until_waiting()
        self.assertFalse(driver.find_element(By.ID, 'ended').is_displayed())
        self.assertSameScreen(self.desktop().run(''), 'the title screen again')
        self.feed('key Space\n')
        self.assertSameScreen(self.desktop().run('key Space\n'), 'a fresh drawing')

    def wait_until_waiting(self):
        time.sleep(0.2)
        self.feed('')


class StartAgainTest(PageTest):
    def test_enter_starts_again_and_the_message_of_the_end_goes(self):
        driver = self.page.driver
        self.feed('key Space\nkey Alt+X\nkey Enter\n')
        status = driver.find_element(By.CSS_SELECTOR, '[data-status]')
        self.assertIn('ended', status.text)
        # "Start again" has the keys, so Enter is enough; then the keys are the editor's.
        ActionChains(driver).send_keys(Keys.ENTER).perform()
        self.assertTrue(wait_for(lambda: not driver.find_element(By.ID, 'ended').is_displayed()))
        self.assertEqual(status.text, '')
        self.assertEqual(driver.execute_script('return document.activeElement.id;'), 'screen')
        ActionChains(driver).send_keys(' ').perform()
        InputTest.wait_until_waiting(self)
        self.assertSameScreen(self.desktop().run('key Space\n'), 'a fresh drawing by keys alone')


class PrintTest(PageTest):
    def test_printing_shows_the_page_and_the_editor_comes_back_on_the_saved_schematic(self):
        driver = self.page.driver
        driver.execute_script('window.printed = 0; window.print = () => { window.printed += 1; };')
        small = read_bytes(os.path.join(FIXTURES, 'SMALL.SCH'))
        self.page.write_file('SMALL.SCH', small)
        self.feed('key Space\nmenu File > Load Diagram\ntype small\nkey Enter\nkey y\n'
                  'menu File > Print Drawing > Total\n')
        self.assertEqual(driver.execute_script('return window.printed;'), 1)
        svg = driver.find_element(By.CSS_SELECTOR, '#printout-page svg')
        self.assertTrue(svg.is_displayed())
        link = driver.find_element(By.ID, 'printout-download')
        self.assertTrue(link.get_attribute('href').startswith('blob:'))
        self.assertTrue(link.get_attribute('download').endswith('.svg'))
        # No plot file is left behind, and the schematic was saved as it was.
        self.assertEqual([n for n in self.page.list_files() if n.startswith('PR')], [])
        self.assertEqual(self.page.read_file('SMALL.SCH'), small)
        # The editor starts again with the schematic, from its title screen.
        desktop = self.desktop({'SMALL.SCH': small})
        self.assertSameScreen(desktop.run('', ['small.sch']), 'the editor started again')
        self.feed('key Space\n')
        self.assertSameScreen(desktop.run('key Space\n', ['small.sch']), 'back at the drawing')

    def test_the_printed_page_shows_the_lines_arcs_and_dots_of_a_plot_file(self):
        # The plot of the desktop print program's test, drawn by the browser.
        plot = (b'LINE\r\n100.000  100.000  1000.000  100.000  2\r\n'
                b'ARC\r\n601.000  801.000  200.000  800.000  800.000  600.000  600.000  0\r\n')
        self.page.write_file('PLOT', plot)
        dark = self.page.driver.execute_async_script('''
            const done = arguments[arguments.length - 1];
            const points = arguments[0];
            const m = window.Module, size = m.lengthBytesUTF8('PLOT') + 1, p = m._malloc(size);
            m.stringToUTF8('PLOT', p, size);
            const svg = m.UTF8ToString(m._zorvel_web_svg(p));
            m._free(p);
            const image = new Image();
            image.onload = () => {
              const c = document.createElement('canvas');
              c.width = 612; c.height = 792;
              const g = c.getContext('2d');
              g.drawImage(image, 0, 0, 612, 792);
              const k = 540 / 1190;
              done(points.map(([u, v, r]) => {
                const x = Math.floor(36 + u * k), y = Math.floor(36 + v * k);
                const d = g.getImageData(x - r, y - r, 2 * r + 1, 2 * r + 1).data;
                for (let i = 0; i < d.length; i += 4) if (d[i] < 200) return true;  // any ink, thin lines are grey
                return false;
              }));
            };
            image.onerror = () => done(null);
            image.src = 'data:image/svg+xml,' + encodeURIComponent(svg);
        ''', [[120, 100, 1], [500, 100, 1], [980, 100, 1], [500, 150, 1],
              # The arc passes 45 degrees up and right of its centre, not down or left.
              [741.42, 658.58, 1], [458.58, 941.42, 1], [400, 800, 1],
              # The dot at the line's end is wider than the line: a row above it.
              [1000, 98.06, 0], [500, 98.06, 0]])
        self.assertEqual(dark, [True, True, True, False, True, False, False, True, False])


# --- The page as an application: layout, file panel, conversions, safety, offline.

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


class LayoutTest(PageTest):
    SIZES = [(1280, 720), (1366, 768), (1920, 1080)]

    def show_at(self, width, height):
        self.page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
        time.sleep(0.3)

    def boxes(self):
        return self.page.driver.execute_script(
            'const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };'
            'return {view: [innerWidth, innerHeight, document.documentElement.scrollWidth,'
            '               document.documentElement.scrollHeight],'
            '        screen: box(document.getElementById("screen")), status: box(document.querySelector("[data-status]")),'
            '        files: box(document.getElementById("files")),'
            '        file: box(document.querySelector("[data-file]")), help: box(document.getElementById("help-text"))};')

    def assertInView(self, box, view, what):
        left, top, right, bottom = box
        self.assertTrue(0 <= left < right <= view[0] and 0 <= top < bottom <= view[1],
                        '%s at %s lies outside the window %dx%d' % (what, box, view[0], view[1]))

    def test_screen_files_and_status_fit_the_common_window_sizes_without_scrolling(self):
        self.page.feed('key Space\n')
        self.page.driver.execute_script('document.querySelector("[data-status]").textContent = "a message";')
        for width, height in self.SIZES:
            self.show_at(width, height)
            b = self.boxes()
            view = b['view']
            self.assertEqual(view, [width, height, width, height], 'the page scrolls at %dx%d' % (width, height))
            for part in ['screen', 'status', 'files', 'file', 'help']:
                self.assertInView(b[part], view, '%s at %dx%d' % (part, width, height))
            left, top, right, bottom = b['screen']
            shown_w, shown_h = right - left, bottom - top
            self.assertAlmostEqual(shown_w * 3 / 4, shown_h, delta=0.01)
            # As large as fits, at a whole multiple when that is 2 or more.
            fit = min(width - 300, height * 4 / 3)
            expected = 640 * int(fit // 640) if fit >= 1280 else fit
            self.assertAlmostEqual(shown_w, expected, delta=4, msg='screen width at %dx%d' % (width, height))

    def test_a_long_message_shows_in_whole_lines_with_the_files_still_in_view(self):
        # The longest message of the page, the second tab's.
        long_message = ('The editor is open in another tab or window of this browser, which keeps the working '
                        'folder. This tab does not keep it: what you save here is listed below and lasts only '
                        'until this tab is closed, so download what you want to keep.')
        self.page.driver.execute_script('document.querySelector("[data-status]").textContent = arguments[0];',
                                        long_message)
        for width, height in self.SIZES:
            self.show_at(width, height)
            shown = self.page.driver.execute_script(
                'const s = document.querySelector("[data-status]");'
                'return [s.clientHeight, s.scrollHeight, parseFloat(getComputedStyle(s).lineHeight)];')
            client, whole, line = shown
            self.assertLessEqual(whole, client, 'the message is cut at %dx%d' % (width, height))
            self.assertAlmostEqual(client / line, round(client / line), delta=0.05,
                                   msg='part of a line shows at %dx%d' % (width, height))
            b = self.boxes()
            self.assertInView(b['file'], b['view'], 'the first file at %dx%d' % (width, height))

    def test_in_full_screen_the_screen_takes_all_of_it(self):
        driver = self.page.driver
        self.feed('key Space\n')
        normal = self.boxes()['screen']
        ActionChains(driver).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()
        self.assertTrue(wait_for(lambda: driver.execute_script('return !!document.fullscreenElement;')))
        time.sleep(0.3)
        view = driver.execute_script('return [innerWidth, innerHeight];')
        left, top, right, bottom = self.boxes()['screen']
        fit = min(view[0], view[1] * 4 / 3)
        expected = 640 * int(fit // 640) if fit >= 1280 else fit
        self.assertAlmostEqual(right - left, expected, delta=4, msg='screen width in full screen %s' % view)
        self.assertAlmostEqual((left + right) / 2, view[0] / 2, delta=2, msg='the screen is not in the middle')
        driver.execute_script('document.exitFullscreen();')
        self.assertTrue(wait_for(lambda: not driver.execute_script('return !!document.fullscreenElement;')))
        time.sleep(0.3)
        self.assertEqual(self.boxes()['screen'], normal)

    def test_the_help_can_be_hidden_and_stays_hidden(self):
        driver = self.page.driver
        help_text = driver.find_element(By.ID, 'help-text')
        self.assertTrue(help_text.is_displayed())
        self.assertIn('Space', help_text.text)
        driver.find_element(By.ID, 'help-toggle').click()
        self.assertFalse(help_text.is_displayed())
        driver.refresh()
        self.page.wait_ready()
        self.assertFalse(driver.find_element(By.ID, 'help-text').is_displayed())
        driver.find_element(By.ID, 'help-toggle').click()
        self.assertTrue(driver.find_element(By.ID, 'help-text').is_displayed())

    def test_start_again_lies_over_the_screen_after_exit(self):
        self.show_at(1366, 768)
        self.feed('key Space\nkey Alt+X\nkey Enter\n')
        driver = self.page.driver
        restart = driver.find_element(By.ID, 'restart')
        self.assertTrue(restart.is_displayed())
        inside = driver.execute_script(
            'const s = document.getElementById("screen").getBoundingClientRect();'
            'const b = document.getElementById("restart").getBoundingClientRect();'
            'return b.left >= s.left && b.right <= s.right && b.top >= s.top && b.bottom <= s.bottom;')
        self.assertTrue(inside, '"Start again" is not over the screen')
        self.assertIn('ended', driver.find_element(By.CSS_SELECTOR, '[data-status]').text)
        restart.click()
        time.sleep(0.2)
        self.feed('')
        self.assertSameScreen(self.desktop().run(''), 'started again')


class FilePanelTest(PageTest):
    def item(self, name):
        return wait_for(lambda: self.page.driver.find_elements(By.CSS_SELECTOR, '[data-file="%s"]' % name))

    def act(self, name, action):
        self.assertTrue(self.item(name), 'no entry for ' + name)
        # Found and clicked in one step: the list is rebuilt as the folder changes.
        clicked = self.page.driver.execute_script(
            'const b = document.querySelector(`[data-file="${arguments[0]}"] [data-action="${arguments[1]}"]`);'
            'if (!b) return false; b.click(); return true;', name, action)
        self.assertTrue(clicked, 'no %s action for %s' % (action, name))

    def downloaded(self, name):
        path = os.path.join(self.page.downloads, name)
        wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0)
        time.sleep(0.2)
        return read_bytes(path) if os.path.exists(path) else None

    def command_line(self, words, folder):
        return subprocess.run([SETTINGS['velmora']] + words, cwd=folder, capture_output=True, text=True, timeout=120)

    def test_every_file_has_its_actions_and_schematics_their_conversions(self):
        names = self.page.list_files()
        shown = self.page.driver.execute_script(
            'return Array.from(document.querySelectorAll("[data-file]")).map((e) =>'
            '  [e.dataset.file, Array.from(e.querySelectorAll("[data-action]")).map((a) => a.dataset.action).sort()]);')
        self.assertEqual([n for n, _ in shown], names)
        for name, actions in shown:
            expected = ['delete', 'download', 'rename']
            if name.upper().endswith('.SCH'):
                expected = sorted(expected + ['dxf', 'kicad', 'netlist', 'svg'])
            self.assertEqual(actions, expected, name)

    def test_conversions_are_byte_for_byte_the_command_lines(self):
        desktop = self.desktop()
        # The editor holds a drawing of its own meanwhile.
        script = 'key Space\nmenu File > Load Diagram\ntype example\nkey Enter\nkey y\n' \
                 'menu Entities > Draw > Line\nwclick 1 1\nwclick 3 2\nkey Esc\n'
        self.feed(script)
        cases = [('dxf', 'export-dxf', 'EXAMPLE.dxf'), ('netlist', 'export-netlist', 'EXAMPLE.nlt'),
                 ('svg', 'print', 'EXAMPLE.svg')]
        for action, command, out in cases:
            result = self.command_line([command, 'EXAMPLE.SCH', out], desktop.folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            expected = read_bytes(os.path.join(desktop.folder, out))
            self.act('EXAMPLE.SCH', action)
            self.assertEqual(wait_for(lambda: self.page.read_file(out)), expected, out + ' in the working folder')
            self.assertEqual(self.downloaded(out), expected, out + ' downloaded')
            self.assertIn(out, self.page.driver.find_element(By.CSS_SELECTOR, '[data-status]').text)
        # The editor's own drawing is left alone: regenerated, it is what it was.
        self.feed('menu Entities > Regenerate\n')
        self.assertSameScreen(desktop.run(script + 'menu Entities > Regenerate\n'), 'the editor after the conversions')

    def test_the_kicad_project_is_a_zip_of_the_command_lines_folder(self):
        desktop = self.desktop()
        result = self.command_line(['export-kicad', 'EXAMPLE.SCH', 'EXAMPLE-kicad'], desktop.folder)
        if result.returncode != 0 and not os.path.isdir(os.path.join(desktop.folder, 'EXAMPLE-kicad')):
            self.skipTest('this build has no KiCad export')
        expected = folder_files(os.path.join(desktop.folder, 'EXAMPLE-kicad'))
        self.act('EXAMPLE.SCH', 'kicad')
        data = wait_for(lambda: self.page.read_file('EXAMPLE-kicad.zip'), 30)
        self.assertIsNotNone(data, self.page.driver.find_element(By.CSS_SELECTOR, '[data-status]').text)
        self.assertEqual(self.downloaded('EXAMPLE-kicad.zip'), data)
        self.assertEqual(unzipped(data), expected)

    def test_the_zip_opens_in_pythons_zipfile_with_every_name_and_byte(self):
        files = {'a.txt': b'one\r\n', 'empty': b'', 'sub/b.bin': bytes(range(256)) * 40, 'n\u00e4me.kicad_sch': b'x'}
        data = self.page.driver.execute_script(
            'const files = arguments[0].map(([n, t]) => { const s = atob(t); const b = new Uint8Array(s.length);'
            '  for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i); return [n, b]; });'
            'const z = window.velmoraZip(files); let text = "";'
            'for (let i = 0; i < z.length; i += 8192) text += String.fromCharCode.apply(null, z.subarray(i, i + 8192));'
            'return btoa(text);', [[n, base64.b64encode(b).decode('ascii')] for n, b in files.items()])
        self.assertEqual(unzipped(base64.b64decode(data)), files)

    def test_rename_and_delete_survive_a_reload(self):
        driver = self.page.driver
        example = self.page.read_file('EXAMPLE.SCH')
        driver.execute_script('window.prompt = () => "BOARD.SCH"; window.confirm = () => true;')
        self.act('EXAMPLE.SCH', 'rename')
        self.act('diagrams/CAP.DIA', 'delete')
        self.assertTrue(self.item('BOARD.SCH'))
        # A name that is taken, or leads out of the folder, is refused.
        driver.execute_script('window.prompt = () => "diagrams/RES.DIA";')
        self.act('BOARD.SCH', 'rename')
        self.assertIn('there already', driver.find_element(By.CSS_SELECTOR, '[data-status]').text)
        driver.execute_script('window.prompt = () => "../OUT.SCH";')
        self.act('BOARD.SCH', 'rename')
        # Nothing is deleted without the question answered yes.
        driver.execute_script('window.confirm = () => false;')
        self.act('BOARD.SCH', 'delete')
        time.sleep(1.0)
        driver.refresh()
        self.page.wait_ready()
        names = self.page.list_files()
        self.assertNotIn('EXAMPLE.SCH', names)
        self.assertNotIn('diagrams/CAP.DIA', names)
        self.assertEqual(self.page.read_file('BOARD.SCH'), example)
        self.assertIn('diagrams/RES.DIA', names)

    def test_the_recovery_file_is_left_out_of_the_list(self):
        self.feed('key Space\nmenu Entities > Draw > Line\nwclick 1 1\nwclick 2 1\nkey Esc\n')
        recovery = wait_for(lambda: [n for n in self.page.list_files() if is_recovery_file(n)])
        self.assertTrue(recovery, 'no recovery file was written')
        time.sleep(0.5)  # the list follows the folder
        shown = self.page.driver.execute_script(
            'return Array.from(document.querySelectorAll("[data-file]")).map((e) => e.dataset.file);')
        self.assertEqual(shown, [n for n in self.page.list_files() if not is_recovery_file(n)])

    def test_download_and_rename_say_what_they_did(self):
        driver = self.page.driver
        status = lambda: driver.find_element(By.CSS_SELECTOR, '[data-status]').text
        self.act('EXAMPLE.SCH', 'download')
        self.assertEqual(status(), 'Offered EXAMPLE.SCH for download.')
        self.assertEqual(self.downloaded('EXAMPLE.SCH'), self.page.read_file('EXAMPLE.SCH'))
        # A name the editor's file fields cannot take is kept, and said to be out of its reach.
        name = 'EXAMPLE.SCH'
        for wanted, out_of_reach in [('amplifier_v3.sch', True), ('AMP3.SCH', False), ('parts/my part.sch', True)]:
            driver.execute_script('window.prompt = () => arguments[0];', wanted)
            self.act(name, 'rename')
            self.assertTrue(self.item(wanted), wanted)
            self.assertTrue(status().startswith('Renamed %s to %s.' % (name, wanted)), status())
            self.assertEqual('cannot open' in status(), out_of_reach, status())
            name = wanted

    def upload_as(self, name, data):
        top = tempfile.mkdtemp(prefix='velmora-upload-')
        self.addCleanup(shutil.rmtree, top, True)
        path = os.path.join(top, name)
        with open(path, 'wb') as f:
            f.write(data)
        before = set(self.page.list_files())
        self.page.driver.find_element(By.ID, 'upload').send_keys(path)
        return wait_for(lambda: set(self.page.list_files()) - before or self.page.driver.find_element(
            By.CSS_SELECTOR, '[data-status]').text)

    def test_an_upload_says_what_it_opened_and_replaces_a_different_file_only_when_told(self):
        driver = self.page.driver
        small = read_bytes(os.path.join(FIXTURES, 'SMALL.SCH'))
        driver.execute_script('window.asked = []; window.answer = false;'
                              'window.confirm = (q) => { window.asked.push(q); return window.answer; };')

        def upload(data, answer=False):
            driver.execute_script('window.answer = arguments[0];'
                                  'document.querySelector("[data-status]").textContent = "";', answer)
            top = tempfile.mkdtemp(prefix='velmora-upload-')
            self.addCleanup(shutil.rmtree, top, True)
            path = os.path.join(top, 'SMALL.SCH')
            with open(path, 'wb') as f:
                f.write(data)
            driver.find_element(By.ID, 'upload').send_keys(path)
            return wait_for(lambda: driver.find_element(By.CSS_SELECTOR, '[data-status]').text)

        self.assertEqual(upload(small), 'Opened SMALL.SCH into the working folder.')
        # The same bytes again: nothing to ask.
        self.assertEqual(upload(small), 'Opened SMALL.SCH into the working folder.')
        self.assertEqual(driver.execute_script('return window.asked;'), [])
        # Other bytes under the same name: asked, and kept unless the answer is yes.
        self.assertEqual(upload(small + b'\r\n', False), 'SMALL.SCH stays as it was.')
        self.assertEqual(self.page.read_file('SMALL.SCH'), small)
        self.assertEqual(driver.execute_script('return window.asked;'),
                         ['Replace SMALL.SCH of the working folder with SMALL.SCH from your disk?'])
        self.assertEqual(upload(small + b'\r\n', True), 'Opened SMALL.SCH into the working folder.')
        self.assertEqual(self.page.read_file('SMALL.SCH'), small + b'\r\n')

    def test_a_long_upload_name_is_stored_under_one_the_editor_can_load(self):
        small = read_bytes(os.path.join(FIXTURES, 'SMALL.SCH'))
        self.assertEqual(self.upload_as('amplifier_v2.sch', small), {'AMPLIFIE.SCH'})
        status = self.page.driver.find_element(By.CSS_SELECTOR, '[data-status]').text
        self.assertIn('amplifier_v2.sch is kept as AMPLIFIE.SCH', status)
        # Another file whose name shortens the same way does not replace it.
        self.assertEqual(self.upload_as('amplifier_v3.sch', small + b'\r\n'), {'AMPLIFI1.SCH'})
        self.assertEqual(self.page.read_file('AMPLIFIE.SCH'), small)
        # Short names are kept as they are.
        self.assertEqual(self.upload_as('amp.sch', small), {'amp.sch'})
        script = 'key Space\nmenu File > Load Diagram\ntype amplifie\nkey Enter\nkey y\n'
        desktop = self.desktop({'AMPLIFIE.SCH': small})
        desktop_screen = desktop.run(script)
        self.feed(script)
        self.assertSameScreen(desktop_screen, 'the renamed upload loaded')


def unzipped(data):
    import io
    import zipfile
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        assert z.testzip() is None, 'a member of the zip fails its check'
        return {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}


class SecondTabTest(PageTest):
    def test_the_second_tab_lists_its_saves_and_says_it_keeps_nothing(self):
        driver = self.page.driver
        driver.switch_to.new_window('tab')
        driver.get(self.server.url)
        self.page.wait_ready()
        status = driver.find_element(By.CSS_SELECTOR, '[data-status]').text
        self.assertIn('does not keep', status)
        self.feed('key Space\nmenu File > Save Diagram\ntype other\nkey Enter\nkey y\n')
        saved = self.page.read_file('OTHER.SCH')
        self.assertIsNotNone(saved)
        self.assertTrue(wait_for(lambda: driver.find_elements(By.CSS_SELECTOR, '[data-file="OTHER.SCH"]'), 3),
                        'the second tab does not list its save')
        driver.execute_script('document.querySelector(\'[data-file="OTHER.SCH"] [data-action="download"]\').click();')
        target = os.path.join(self.page.downloads, 'OTHER.SCH')
        wait_for(lambda: os.path.exists(target))
        time.sleep(0.2)
        self.assertEqual(read_bytes(target), saved)


class SafetyTest(PageTest):
    def test_saves_leading_out_of_the_folder_are_refused_and_nothing_is_lost(self):
        save = 'menu File > Save Diagram\ntype %s\nkey Enter\nkey y\n'
        script = 'key Space\n' + save % '../lost'
        # The desktop, where ../LOST.SCH cannot be made (a folder has that name),
        # shows how a file that cannot be created is refused.
        desktop = self.desktop()
        os.mkdir(os.path.join(desktop.top, 'LOST.SCH'))
        refused = desktop.run(script)
        self.feed(script)
        self.assertSameScreen(refused, 'a save as ../lost')
        self.feed('key Enter\n' + save % '/lost' + 'key Enter\n')
        self.assertSameScreen(desktop.run(script + 'key Enter\n' + save % '../lost' + 'key Enter\n'),
                              'after a save as /lost was refused')
        outside = self.page.driver.execute_script(
            'return ["/LOST.SCH", "/lost.sch", "/lost.SCH"].filter((p) => window.Module.FS.analyzePath(p).exists);')
        self.assertEqual(outside, [])
        # Saved inside the folder instead, the drawing is kept over a reload.
        self.feed(save % 'lost')
        time.sleep(1.0)
        self.page.driver.refresh()
        self.page.wait_ready()
        self.assertEqual([n for n in self.page.list_files() if 'lost' in n.lower()], ['LOST.SCH'])

    def test_a_click_that_gives_the_screen_the_focus_is_not_a_point(self):
        script = 'key Space\nmenu Entities > Draw > Line\n'
        self.feed(script)
        driver = self.page.driver
        driver.find_element(By.ID, 'help-toggle').click()  # the focus goes to the panel
        self.assertNotEqual(driver.execute_script('return document.activeElement.id;'), 'screen')
        InputTest.click_pixel(self, 300, 200)
        self.assertEqual(driver.execute_script('return document.activeElement.id;'), 'screen')
        # The pointer moved there, but no button went down.
        script += 'move 300 200\n'
        self.assertSameScreen(self.desktop().run(script), 'after the click that gave the focus')
        InputTest.click_pixel(self, 300, 200)
        self.assertSameScreen(self.desktop().run(script + 'click 300 200\n'), 'after a click with the focus')

    def wait_until_waiting(self):
        time.sleep(0.2)
        self.feed('')

    def test_the_browsers_zoom_keys_are_left_to_the_browser(self):
        taken = self.page.driver.execute_script(
            'const c = document.getElementById("screen"); c.focus();'
            'return arguments[0].map(([key, code]) => { const e = new KeyboardEvent("keydown",'
            '  {key, code, ctrlKey: true, bubbles: true, cancelable: true}); c.dispatchEvent(e); return e.defaultPrevented; });',
            [['+', 'Equal'], ['=', 'Equal'], ['-', 'Minus'], ['0', 'Digit0'], ['+', 'NumpadAdd'], ['z', 'KeyZ']])
        self.assertEqual(taken, [False, False, False, False, False, True])


class FocusTest(PageTest):
    """Where the keys go once the panel has been used with the mouse."""

    def active(self):
        return self.page.driver.execute_script('return document.activeElement.id || document.activeElement.tagName;')

    def keys_away_shown(self):
        return self.page.driver.find_element(By.ID, 'keys-away').is_displayed()

    def wait_until_waiting(self):
        InputTest.wait_until_waiting(self)

    def alt_f(self):
        ActionChains(self.page.driver).key_down(Keys.ALT).send_keys('f').key_up(Keys.ALT).perform()
        self.wait_until_waiting()

    def test_keys_go_back_to_the_screen_or_the_page_says_where_they_are(self):
        driver = self.page.driver
        self.feed('key Space\n')
        self.assertFalse(self.keys_away_shown())
        # A button that stays keeps the keys, and the screen says so until it is clicked.
        driver.find_element(By.ID, 'help-toggle').click()
        self.assertEqual(self.active(), 'help-toggle')
        self.assertTrue(self.keys_away_shown())
        InputTest.click_pixel(self, 300, 200)
        self.assertEqual(self.active(), 'screen')
        self.assertFalse(self.keys_away_shown())
        # A button that goes with the rebuilt list gives the keys back to the screen.
        driver.find_element(By.CSS_SELECTOR, '[data-file="EXAMPLE.SCH"] [data-action="dxf"]').click()
        wait_for(lambda: 'Wrote EXAMPLE.dxf' in driver.find_element(By.CSS_SELECTOR, '[data-status]').text)
        self.assertEqual(self.active(), 'screen')
        self.alt_f()
        script = 'key Space\nmove 300 200\nkey Alt+F\n'
        self.assertSameScreen(self.desktop().run(script), 'Alt+F after a conversion')
        # With nothing focused (the panel's background clicked) keys still reach the editor.
        self.feed('key Esc\n')
        ActionChains(driver).move_to_element_with_offset(driver.find_element(By.ID, 'folder-heading'), 0, 0) \
            .click().perform()
        self.assertEqual(self.active(), 'BODY')
        self.assertFalse(self.keys_away_shown())
        self.alt_f()
        self.assertEqual(self.active(), 'screen')
        self.assertSameScreen(self.desktop().run(script + 'key Esc\nkey Alt+F\n'), 'Alt+F with nothing focused')

    def test_escape_closes_the_printed_page_and_the_keys_go_to_the_editor_again(self):
        driver = self.page.driver
        driver.execute_script('window.print = () => {};')
        small = read_bytes(os.path.join(FIXTURES, 'SMALL.SCH'))
        self.page.write_file('SMALL.SCH', small)
        self.feed('key Space\nmenu File > Load Diagram\ntype small\nkey Enter\nkey y\n'
                  'menu File > Print Drawing > Total\n')
        self.assertTrue(driver.find_element(By.ID, 'printout').is_displayed())
        # The dialog has the keys, not the editor hidden behind it.
        self.assertEqual(self.active(), 'printout-close')
        ActionChains(driver).send_keys(Keys.ESCAPE).perform()
        self.assertFalse(driver.find_element(By.ID, 'printout').is_displayed())
        self.assertEqual(self.active(), 'screen')
        ActionChains(driver).send_keys(' ').perform()
        self.wait_until_waiting()
        desktop = self.desktop({'SMALL.SCH': small})
        self.assertSameScreen(desktop.run('key Space\n', ['small.sch']), 'the first key after the printed page')


# Records the policy's violations from the first moment of every page.
RECORD_VIOLATIONS = ('window.violations = [];'
                     'document.addEventListener("securitypolicyviolation", (e) =>'
                     '  window.violations.push(e.violatedDirective + " " + e.blockedURI));')


class PolicyTest(PageTest):
    def setUp(self):
        self.page = browser.Browser()
        self.addCleanup(self.page.close)
        self.page.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': RECORD_VIOLATIONS})
        self.page.open(self.server.url)

    def test_the_policy_holds_and_nothing_breaks_it_while_starting_loading_and_printing(self):
        driver = self.page.driver
        policy = driver.execute_script(
            'const m = document.querySelector(\'meta[http-equiv="Content-Security-Policy"]\'); return m && m.content;')
        self.assertIsNotNone(policy)
        script_src = [d for d in policy.split(';') if d.strip().startswith('script-src')][0]
        self.assertNotIn('unsafe-inline', script_src)
        self.assertNotIn("'unsafe-eval'", script_src)
        self.assertIn('wasm-unsafe-eval', script_src)
        driver.execute_script('window.print = () => {};')
        self.page.write_file('SMALL.SCH', read_bytes(os.path.join(FIXTURES, 'SMALL.SCH')))
        self.feed('key Space\nmenu File > Load Diagram\ntype small\nkey Enter\nkey y\n'
                  'menu File > Print Drawing > Total\n')
        self.assertTrue(driver.find_element(By.CSS_SELECTOR, '#printout-page svg').is_displayed())
        self.assertIn('Printed', driver.find_element(By.CSS_SELECTOR, '[data-status]').text)
        driver.find_element(By.ID, 'printout-close').click()
        self.assertFalse(driver.find_element(By.ID, 'printout').is_displayed())
        self.assertEqual(driver.execute_script('return window.violations;'), [])
        # The policy is in force (and its violations are seen): an inline script is refused.
        driver.execute_script('const s = document.createElement("script"); s.textContent = "window.inlineRan = 1;";'
                              'document.body.appendChild(s);')
        self.assertTrue(wait_for(lambda: driver.execute_script('return window.violations;'), 3))
        self.assertIsNone(driver.execute_script('return window.inlineRan;'))

    def test_the_printed_page_is_a_dialog_over_the_editor(self):
        driver = self.page.driver
        driver.execute_script('window.print = () => {};')
        self.page.write_file('SMALL.SCH', read_bytes(os.path.join(FIXTURES, 'SMALL.SCH')))
        self.feed('key Space\nmenu File > Load Diagram\ntype small\nkey Enter\nkey y\n'
                  'menu File > Print Drawing > Total\n')
        over = driver.execute_script(
            'const s = document.getElementById("screen").getBoundingClientRect();'
            'const p = document.getElementById("printout").getBoundingClientRect();'
            'return [p.left <= s.left + 1, p.top <= s.top + 1, p.right >= s.right - 1, p.bottom >= s.bottom - 1];')
        self.assertEqual(over, [True] * 4)
        for button in ['printout-print', 'printout-download', 'printout-close']:
            self.assertTrue(driver.find_element(By.ID, button).is_displayed(), button)
        driver.find_element(By.ID, 'printout-download').click()
        name = driver.find_element(By.ID, 'printout-download').get_attribute('download')
        self.assertEqual(name.lower(), 'small.svg')
        target = os.path.join(self.page.downloads, name)
        wait_for(lambda: os.path.exists(target))
        time.sleep(0.2)
        self.assertTrue(read_bytes(target).startswith(b'<?xml'))
        self.assertIn('Offered', driver.find_element(By.CSS_SELECTOR, '[data-status]').text)


class ServeTest(unittest.TestCase):
    def test_make_serve_serves_the_page_and_no_build_files(self):
        import urllib.error
        import urllib.request
        port = free_port()
        server = subprocess.Popen(['/usr/bin/python3', os.path.join(SOURCE, 'tools', 'serve_web.py'), SETTINGS['site'],
                                   str(port)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        server.stdout.readline()  # serving
        server.stdout.close()

        def get(path):
            try:
                with urllib.request.urlopen('http://127.0.0.1:%d%s' % (port, path)) as r:
                    return r.status, r.headers.get('Content-Type'), r.read()
            except urllib.error.HTTPError as e:
                return e.code, None, b''
        status, kind, body = get('/')
        self.assertEqual(status, 200)
        self.assertIn(b'id="screen"', body)
        self.assertEqual(get('/velmora.wasm')[1], 'application/wasm')
        with open(os.path.join(SOURCE, 'web', 'service-worker.js')) as f:
            kept = f.read().split('PAGE_FILES = [')[1].split(']')[0]
        for name in [n.strip().strip("'") for n in kept.replace('\n', '').split(',')]:
            self.assertEqual(get('/' + name.lstrip('./'))[0], 200, name + ' is kept offline but not served')
        for path in ['/cmake/CMakeCache.txt', '/cmake/', '/cmake', '/cmake%2FCMakeCache.txt', '/../Makefile',
                     '/cmake/compile_commands.json', '/%2e%2e/Makefile', '/CMakeCache.txt', '/.hidden.js']:
            self.assertEqual(get(path)[0], 404, path)

        # A second server on the same port, or one without a built page,
        # ends with a line that says what to do instead of a traceback.
        for site, words in [(SETTINGS['site'], ['Address already in use', 'make serve PORT=']),
                            (tempfile.gettempdir(), ['holds no built page', 'make web'])]:
            second = subprocess.run(['/usr/bin/python3', os.path.join(SOURCE, 'tools', 'serve_web.py'), site,
                                     str(port)], capture_output=True, text=True, timeout=30)
            self.assertEqual(second.returncode, 1)
            self.assertEqual(len(second.stderr.strip().splitlines()), 1, second.stderr)
            for word in words:
                self.assertIn(word, second.stderr)


class LoadingTest(unittest.TestCase):
    """What the status line says while the program loads, and when it cannot."""

    def status_once(self, driver, condition):
        wait_for(lambda: condition(driver.find_element(By.CSS_SELECTOR, '[data-status]').text))
        return driver.find_element(By.CSS_SELECTOR, '[data-status]').text

    def test_a_page_that_cannot_load_its_program_says_so_and_how_it_is_served(self):
        site = tempfile.mkdtemp(prefix='velmora-site-')
        self.addCleanup(shutil.rmtree, site, True)
        for name in os.listdir(SETTINGS['site']):
            if os.path.isfile(os.path.join(SETTINGS['site'], name)):
                shutil.copy(os.path.join(SETTINGS['site'], name), site)
        page = browser.Browser()
        self.addCleanup(page.close)
        # Served as it should be, the loading note goes once the title screen shows.
        server = browser.Server(site)
        self.addCleanup(server.close)
        page.open(server.url)
        self.assertEqual(page.driver.find_element(By.CSS_SELECTOR, '[data-status]').text, '')
        for missing in ['velmora.wasm', 'velmora.data']:
            os.rename(os.path.join(site, missing), os.path.join(site, missing + '.away'))
            page.driver.get(server.url + '?fresh=' + missing)
            status = self.status_once(page.driver, lambda text: 'could not be loaded' in text)
            self.assertIn('could not be loaded', status, missing)
            self.assertIn('make serve', status, missing)
            os.rename(os.path.join(site, missing + '.away'), os.path.join(site, missing))
        # Opened from the disk.
        page.driver.get('file://' + os.path.join(site, 'index.html'))
        status = self.status_once(page.driver, lambda text: 'could not be loaded' in text)
        self.assertIn('opened from the disk as a file', status)


class OfflineTest(PageTest):
    def test_the_page_starts_with_no_network_once_loaded(self):
        driver = self.page.driver
        manifest = driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'fetch(document.querySelector(\'link[rel="manifest"]\').href).then((r) => r.json()).then(done, () => done(null));')
        self.assertEqual(manifest['name'], 'Velmora')
        self.assertTrue(manifest['icons'])
        icon = driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'fetch(arguments[0]).then((r) => done([r.status, r.headers.get("content-type")]), () => done(null));',
            manifest['icons'][0]['src'])
        self.assertEqual(icon[0], 200)
        kept = driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'navigator.serviceWorker.ready.then(() => caches.open("velmora-page")).then((c) => c.keys())'
            '  .then((k) => done(k.length), (e) => done(String(e)));')
        self.assertGreaterEqual(kept, 10)
        self.feed('key Space\nmenu File > Save Diagram\ntype offline\nkey Enter\nkey y\n')
        time.sleep(1.0)
        self.server.close()
        try:
            driver.refresh()
            self.page.wait_ready()
            self.assertSameScreen(self.desktop().run(''), 'the title screen with no network')
            self.assertIsNotNone(self.page.read_file('OFFLINE.SCH'))
        finally:
            type(self).server = browser.Server(SETTINGS['site'])
class RecoveryTest(PageTest):
    CHANGE = 'key Space\nmenu Entities > Draw > Line\nwclick 1 1\nwclick 3 2\nwclick 2 2 right\nwclick 4 4\nkey Esc\n'

    def recovery_files(self):
        return {name: self.page.read_file(name) for name in self.page.list_files() if is_recovery_file(name)}

    def unsaved_question(self):
        """Whether closing the tab now would make the browser ask."""
        return self.page.driver.execute_script(
            'const e = new Event("beforeunload", {cancelable: true}); window.dispatchEvent(e);'
            'return e.defaultPrevented;')

    def test_a_tab_closed_abruptly_offers_its_changes_at_the_next_start(self):
        driver = self.page.driver
        self.feed(self.CHANGE)
        self.assertTrue(driver.title.endswith(' *'), driver.title)
        self.assertTrue(self.unsaved_question())
        kept = self.recovery_files()
        self.assertEqual(len(kept), 1, sorted(kept))
        time.sleep(1.0)  # a written file reaches the storage within a second
        # Closed without any of the page's own goodbyes: no unload handler runs.
        doomed = driver.current_window_handle
        doomed_id = driver.execute_cdp_cmd('Target.getTargetInfo', {})['targetInfo']['targetId']
        driver.switch_to.new_window('tab')
        driver.execute_cdp_cmd('Target.closeTarget', {'targetId': doomed_id})
        deadline = time.time() + 10
        while time.time() < deadline and doomed in driver.window_handles:
            time.sleep(0.05)
        driver.get(self.server.url)
        self.page.wait_ready()
        # The same start in a desktop folder holding the same file: the same question.
        desktop = self.desktop(dict(kept))
        self.feed('key Space\n')
        self.assertSameScreen(desktop.run('key Space\n'), 'the offer after the tab was closed')
        self.feed('key y\nmenu File > Save Diagram\ntype back\nkey Enter\nkey y\n')
        direct = self.desktop()
        direct.run(self.CHANGE + 'menu File > Save Diagram\ntype direct\nkey Enter\nkey y\n')
        self.assertEqual(self.page.read_file('BACK.SCH'), direct.files()['DIRECT.SCH'])
        self.assertFalse(driver.title.endswith(' *'), driver.title)
        self.assertFalse(self.unsaved_question())
        self.assertEqual(self.recovery_files(), {})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True, help='the built page (build-web)')
    parser.add_argument('--velmora', required=True, help='the desktop program, for velmora --script')
    arguments, rest = parser.parse_known_args()
    SETTINGS['site'] = os.path.abspath(arguments.site)
    SETTINGS['velmora'] = os.path.abspath(arguments.velmora)
    started = time.time()
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    print('browser suite: %.1f s' % (time.time() - started))
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == '__main__':
    main()
