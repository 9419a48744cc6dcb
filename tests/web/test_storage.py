"""Keeping the working folder: a second tab, recovery after a closed tab."""
import base64
import os
import time

from selenium.webdriver.common.by import By

import browser
from support import *  # noqa: F401,F403 (the suite's shared helpers)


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


def save_as(name):
    return 'menu File > Save Diagram\ntype %s\nkey Enter\nkey y\n' % name


# A drawing of one line from (1, 1) to (X, 2), so that each tab's bytes differ.
def one_line(x):
    return 'menu Entities > Draw > Line\nwclick 1 1\nwclick %d 2\nkey Esc\n' % x


class TwoTabsTest(PageTest):
    """Two real tabs of one browser on the same folder: whatever order they
    save, flush and close in, every file either saved is kept."""

    def open_second(self):
        driver = self.page.driver
        first = driver.current_window_handle
        driver.switch_to.new_window('tab')
        driver.get(self.server.url)
        self.page.wait_ready()
        self.assertIn('open in another tab', driver.find_element(By.CSS_SELECTOR, '[data-status]').text)
        return first, driver.current_window_handle

    def stored(self, path):
        """The bytes the folder's storage holds for path, read straight from it."""
        found = self.page.driver.execute_async_script(
            'const done = arguments[arguments.length - 1]; const r = indexedDB.open("/velmora");'
            'r.onsuccess = () => { const g = r.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(arguments[0]);'
            '  g.onsuccess = () => { const c = g.result && g.result.contents; r.result.close();'
            '    done(c ? btoa(String.fromCharCode.apply(null, Array.from(c))) : null); }; };'
            'r.onerror = () => done(null);', path)
        return None if found is None else base64.b64decode(found)

    def to(self, handle):
        self.page.driver.switch_to.window(handle)

    def close(self, handle, then):
        driver = self.page.driver
        self.to(handle)
        driver.close()
        self.to(then)

    def reopen(self):
        """A reload of the tab in use: the folder as the storage has it."""
        time.sleep(0.5)
        self.page.driver.refresh()
        self.page.wait_ready()

    def saved_in_a(self, first):
        self.to(first)
        self.feed('key Space\n' + one_line(2) + save_as('aone'))
        data = self.page.read_file('AONE.SCH')
        self.assertIsNotNone(data)
        return data

    def test_a_second_page_does_not_undo_the_first_pages_saves(self):
        driver = self.page.driver
        first, second = self.open_second()
        driver.switch_to.window(first)
        script = read_text(os.path.join(SCRIPTS, 'draw_lines.txt'))
        self.feed(script)
        saved = self.page.read_file('LINES.SCH')
        self.assertIsNotNone(saved)
        driver.switch_to.window(second)
        self.feed('key Space\nmenu File > Save Diagram\ntype other\nkey Enter\nkey y\n')
        other = self.page.read_file('OTHER.SCH')
        time.sleep(1.5)
        driver.close()
        driver.switch_to.window(first)
        driver.refresh()
        self.page.wait_ready()
        self.assertEqual(self.page.read_file('LINES.SCH'), saved)
        # What the second tab saved joined the folder once it closed.
        self.assertEqual(self.page.read_file('OTHER.SCH'), other)

    def test_the_second_tabs_recovery_file_loses_nothing_of_the_first(self):
        first, second = self.open_second()
        aone = self.saved_in_a(first)
        self.to(second)
        self.feed('key Space\n' + one_line(3))  # unsaved: only its recovery file is written
        time.sleep(1.5)
        self.close(second, first)
        self.reopen()
        self.assertEqual(self.page.read_file('AONE.SCH'), aone)
        # The second tab's unsaved drawing is kept under a recovery file of its own.
        recovery = [n for n in self.page.list_files() if is_recovery_file(n)]
        self.assertEqual(len(recovery), 1, recovery)
        self.assertNotIn(recovery[0], ['.velmora-42.recovery'])

    def test_the_second_tabs_saves_go_beside_the_first_tabs(self):
        first, second = self.open_second()
        aone = self.saved_in_a(first)
        self.to(second)
        self.feed('key Space\n' + one_line(4) + save_as('aone') + save_as('btwo'))
        b_aone, btwo = self.page.read_file('AONE.SCH'), self.page.read_file('BTWO.SCH')
        self.assertNotEqual(b_aone, aone)
        # Kept apart while the tab lives: the folder's storage has only the first tab's.
        time.sleep(0.5)
        self.assertEqual(self.stored('/velmora/AONE.SCH'), aone)
        self.assertIsNone(self.stored('/velmora/BTWO.SCH'))
        time.sleep(1.0)
        self.close(second, first)
        # The tab that keeps the folder takes them in as the other one goes.
        self.assertTrue(wait_for(lambda: self.page.read_file('BTWO.SCH') == btwo))
        self.assertIn('BTWO.SCH', self.page.driver.find_element(By.CSS_SELECTOR, '[data-status]').text)
        self.reopen()
        self.assertEqual(self.page.read_file('AONE.SCH'), aone)
        self.assertEqual(self.page.read_file('AONE1.SCH'), b_aone)
        self.assertEqual(self.page.read_file('BTWO.SCH'), btwo)

    def test_the_first_tab_closing_first_loses_nothing_of_either(self):
        first, second = self.open_second()
        aone = self.saved_in_a(first)
        self.to(second)
        self.feed('key Space\n' + one_line(4) + save_as('btwo'))
        btwo = self.page.read_file('BTWO.SCH')
        time.sleep(1.0)
        self.close(first, second)
        # The second tab still keeps nothing over the folder; once it goes
        # too, the next tab takes its saves in.
        driver = self.page.driver
        driver.switch_to.new_window('tab')
        third = driver.current_window_handle
        self.close(second, third)
        driver.get(self.server.url)
        self.page.wait_ready()
        self.assertEqual(self.page.read_file('AONE.SCH'), aone)
        self.assertEqual(self.page.read_file('BTWO.SCH'), btwo)

    def test_both_tabs_flushing_together_lose_nothing(self):
        first, second = self.open_second()
        driver = self.page.driver
        for handle in (first, second):
            self.to(handle)
            self.feed('key Space\n')
        # Both saves are set going before either is waited for.
        for handle, name in ((first, 'aone'), (second, 'btwo')):
            self.to(handle)
            driver.execute_script('window.saving = window.velmora.feed(arguments[0]);', one_line(3) + save_as(name))
        saved = {}
        for handle, name in ((first, 'AONE.SCH'), (second, 'BTWO.SCH')):
            self.to(handle)
            driver.execute_async_script('const done = arguments[arguments.length - 1]; window.saving.then(done, done);')
            saved[name] = self.page.read_file(name)
            self.assertIsNotNone(saved[name], name)
        time.sleep(1.0)
        self.close(second, first)
        self.assertTrue(wait_for(lambda: self.page.read_file('BTWO.SCH') == saved['BTWO.SCH']))
        self.reopen()
        for name, data in saved.items():
            self.assertEqual(self.page.read_file(name), data, name)

    def test_each_tab_has_its_own_recovery_file_and_each_is_offered(self):
        first, second = self.open_second()
        driver = self.page.driver
        for handle, x in ((first, 2), (second, 4)):
            self.to(handle)
            self.feed('key Space\n' + one_line(x))
        time.sleep(1.5)
        # Both closed without any of the page's goodbyes, as a crash closes them.
        targets = []
        for handle in (first, second):
            self.to(handle)
            targets.append(driver.execute_cdp_cmd('Target.getTargetInfo', {})['targetInfo']['targetId'])
        driver.switch_to.new_window('tab')
        for target in targets:
            driver.execute_cdp_cmd('Target.closeTarget', {'targetId': target})
        wait_for(lambda: len(driver.window_handles) == 1)
        driver.get(self.server.url)
        self.page.wait_ready()
        kept = {n: self.page.read_file(n) for n in self.page.list_files() if is_recovery_file(n)}
        self.assertEqual(len(kept), 2, sorted(kept))
        self.assertEqual(len(set(kept.values())), 2, 'the two drawings are not both kept')
        # Offered one at a time, as the desktop offers two gone runs' files.
        desktop = self.desktop(kept)
        self.feed('key Space\n')
        self.assertSameScreen(desktop.run('key Space\n'), 'the first offer')
        self.feed('key n\n')
        self.assertSameScreen(desktop.run('key Space\nkey n\n'), 'the second offer')


class KeepingTest(PageTest):
    def upload(self, path):
        self.page.driver.find_element(By.ID, 'upload').send_keys(path)

    def test_a_reload_right_after_an_upload_finds_the_file(self):
        small = os.path.join(FIXTURES, 'SMALL.SCH')
        self.upload(small)
        time.sleep(0.05)
        self.page.driver.refresh()
        self.page.wait_ready()
        self.assertEqual(self.page.read_file('SMALL.SCH'), read_bytes(small))

    def test_a_reload_right_after_a_save_finds_it(self):
        self.feed('key Space\n' + one_line(2) + save_as('quick'))
        saved = self.page.read_file('QUICK.SCH')
        self.page.driver.refresh()
        self.page.wait_ready()
        self.assertEqual(self.page.read_file('QUICK.SCH'), saved)

    def test_the_first_save_asks_the_browser_to_keep_the_storage_and_a_refusal_is_said(self):
        page = browser.Browser()
        self.addCleanup(page.close)
        page.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source':
            'window.persistAsked = 0; navigator.storage.persisted = () => Promise.resolve(false);'
            'navigator.storage.persist = () => { window.persistAsked++; return Promise.resolve(false); };'})
        page.open(self.server.url)
        self.assertEqual(page.driver.execute_script('return window.persistAsked;'), 0)
        self.assertIsNone(page.feed('key Space\n' + save_as('first') + save_as('second')))
        self.assertTrue(wait_for(lambda: page.driver.execute_script('return window.persistAsked;')))
        self.assertEqual(page.driver.execute_script('return window.persistAsked;'), 1)
        self.assertIn('does not promise to keep',
                      wait_for(lambda: page.driver.find_element(By.CSS_SELECTOR, '[data-status]').text))
