"""The page starts as the desktop program does, and scenario scripts fed to
it give the same screens and files as velmora --script."""
import os
import time

from selenium.webdriver.common.by import By

from support import *  # noqa: F401,F403 (the suite's shared helpers)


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
