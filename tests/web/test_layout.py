"""The page's layout at common window sizes, full screen, the help, and
starting again after Exit."""
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser
from support import *  # noqa: F401,F403 (the suite's shared helpers)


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
        # What the ended editor shows last stays in view: the overlay covers
        # nothing it drew.
        width, height, pixels = self.page.screen()
        over = driver.execute_script(
            'const s = document.getElementById("screen").getBoundingClientRect();'
            'const o = document.getElementById("ended").getBoundingClientRect();'
            'return [(o.left - s.left) / s.width, (o.top - s.top) / s.height,'
            '        (o.right - s.left) / s.width, (o.bottom - s.top) / s.height];')
        drawn = [(x, y) for y in range(max(0, int(over[1] * height)), min(height, int(over[3] * height) + 1))
                 for x in range(max(0, int(over[0] * width)), min(width, int(over[2] * width) + 1))
                 if pixels[y * width + x] != 0]
        self.assertEqual(drawn[:5], [], '"Start again" covers what the editor drew')
        restart.click()
        time.sleep(0.2)
        self.feed('')
        self.assertSameScreen(self.desktop().run(''), 'started again')


    def test_the_note_of_keys_away_leaves_the_menu_titles_in_view(self):
        driver = self.page.driver
        self.feed('key Space\n')
        driver.find_element(By.ID, 'help-toggle').click()
        self.assertTrue(driver.find_element(By.ID, 'keys-away').is_displayed())
        width, height, _ = self.page.screen()
        top = driver.execute_script(
            'const s = document.getElementById("screen").getBoundingClientRect();'
            'const n = document.getElementById("keys-away").getBoundingClientRect();'
            'return (n.top - s.top) / s.height;')
        # The menu bar is the screen's top text row (of 30 at 640 x 480).
        self.assertGreater(top * height, height / 30 + 1)

    def test_a_zoomed_low_window_keeps_five_rows_of_the_list(self):
        # 1366 x 768 at 150 %: 911 x 512 of the page's pixels.
        self.page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': 911, 'height': 512, 'deviceScaleFactor': 1.5, 'mobile': False})
        time.sleep(0.3)
        rows = self.page.driver.execute_script(
            'const list = document.getElementById("files").getBoundingClientRect();'
            'return Array.from(document.querySelectorAll("[data-file]")).filter((e) => {'
            '  const r = e.getBoundingClientRect(); return r.top >= list.top - 1 && r.bottom <= list.bottom + 1;'
            '}).length;')
        self.assertGreaterEqual(rows, 5)
        self.assertEqual(self.page.driver.execute_script(
            'return [document.documentElement.scrollWidth, document.documentElement.scrollHeight];'), [911, 512])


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
        self.wait_until_waiting()
        self.assertSameScreen(self.desktop().run('key Space\n'), 'a fresh drawing by keys alone')
