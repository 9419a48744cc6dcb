"""Real keys, clicks and the wheel, and where the keys go."""
import os
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser
from support import *  # noqa: F401,F403 (the suite's shared helpers)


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


class FocusTest(PageTest):
    """Where the keys go once the panel has been used with the mouse."""

    def active(self):
        return self.page.driver.execute_script('return document.activeElement.id || document.activeElement.tagName;')

    def keys_away_shown(self):
        return self.page.driver.find_element(By.ID, 'keys-away').is_displayed()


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
        self.click_pixel(300, 200)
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
        small = self.print_small()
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
