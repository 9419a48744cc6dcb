"""Opening a schematic from the list and after an upload, the backup of the
whole folder and its restoring, and the panel reached with the keyboard."""
import base64
import io
import os
import shutil
import tempfile
import time
import zipfile

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import browser
from support import *  # noqa: F401,F403 (the suite's shared helpers)

DRAWN = 'key Space\nmenu Entities > Draw > Line\nwclick 1 1\nwclick 3 2\nkey Esc\n'


def status(driver):
    return driver.find_element(By.CSS_SELECTOR, '[data-status]').text


class OpenTest(PageTest):
    def click(self, selector):
        # Found and clicked in one step: the list is rebuilt as the folder changes.
        self.assertTrue(wait_for(lambda: self.page.driver.execute_script(
            'const b = document.querySelector(arguments[0]); if (!b) return false; b.click(); return true;',
            selector)), 'nothing to click at ' + selector)

    def assertOpened(self, name, folder_files=None):
        """The editor shows name as the desktop does started on it, and the title names it."""
        driver = self.page.driver
        self.assertTrue(wait_for(lambda: driver.title == 'Velmora - ' + name), driver.title)
        desktop = self.desktop(folder_files)
        self.assertSameScreen(desktop.run('key Space\n', [name]), name + ' opened')

    def test_open_on_a_listed_schematic_loads_it_asking_first_about_unsaved_changes(self):
        driver = self.page.driver
        driver.execute_script('window.asked = []; window.answer = false;'
                              'window.confirm = (q) => { window.asked.push(q); return window.answer; };')
        self.feed(DRAWN)
        self.assertTrue(driver.title.endswith(' *'))
        # Refused: the drawing stays, unsaved.
        self.click('[data-file="EXAMPLE.SCH"] [data-action="open"]')
        self.assertEqual(len(driver.execute_script('return window.asked;')), 1)
        self.assertIn('not saved', driver.execute_script('return window.asked[0];'))
        self.feed('menu Entities > Regenerate\n')
        self.assertSameScreen(self.desktop().run(DRAWN + 'menu Entities > Regenerate\n'), 'the drawing kept')
        # Agreed: the example is loaded, and the lost drawing is not offered later.
        driver.execute_script('window.answer = true;')
        self.click('[data-file="EXAMPLE.SCH"] [data-action="open"]')
        self.assertOpened('EXAMPLE.SCH')
        self.assertFalse(driver.title.endswith(' *'))
        self.assertEqual([n for n in self.page.list_files() if is_recovery_file(n)], [])
        # Saved drawings are opened without a question.
        self.page.write_file('SMALL.SCH', read_bytes(os.path.join(FIXTURES, 'SMALL.SCH')))
        self.click('[data-file="SMALL.SCH"] [data-action="open"]')
        self.assertOpened('SMALL.SCH', {'SMALL.SCH': read_bytes(os.path.join(FIXTURES, 'SMALL.SCH'))})
        self.assertEqual(len(driver.execute_script('return window.asked;')), 2)

    def test_an_uploaded_schematic_offers_to_open_it(self):
        driver = self.page.driver
        small = os.path.join(FIXTURES, 'SMALL.SCH')
        driver.find_element(By.ID, 'upload').send_keys(small)
        offer = wait_for(lambda: driver.find_elements(By.CSS_SELECTOR, '#offer [data-action="open"]'))
        self.assertTrue(offer and offer[0].is_displayed(), 'no offer to open the upload')
        self.assertIn('SMALL.SCH', offer[0].text)
        offer[0].click()
        self.assertOpened('SMALL.SCH', {'SMALL.SCH': read_bytes(small)})
        self.assertFalse(driver.find_element(By.ID, 'offer').is_displayed())

    def test_open_after_exit_starts_the_editor_on_it(self):
        self.feed('key Space\nkey Alt+X\nkey Enter\n')
        self.assertTrue(self.page.driver.find_element(By.ID, 'ended').is_displayed())
        self.click('[data-file="EXAMPLE.SCH"] [data-action="open"]')
        self.assertOpened('EXAMPLE.SCH')
        self.assertFalse(self.page.driver.find_element(By.ID, 'ended').is_displayed())


class DiskTest(PageTest):
    def test_a_file_opened_straight_from_the_disk_is_saved_back_there(self):
        driver = self.page.driver
        small = read_bytes(os.path.join(FIXTURES, 'SMALL.SCH'))
        # The browser's own picker and permission are its business; here a
        # stand-in disk file takes what the page writes.
        driver.execute_script(
            'const s = atob(arguments[0]); const b = new Uint8Array(s.length);'
            'for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i);'
            'window.written = null; const handle = { name: "SMALL.SCH",'
            '  getFile: async () => new File([b], "SMALL.SCH"),'
            '  createWritable: async () => { const parts = []; return {'
            '    write: async (d) => { parts.push(new Uint8Array(d)); },'
            '    close: async () => { window.written = btoa(String.fromCharCode.apply(null,'
            '      parts.flatMap((p) => Array.from(p)))); } }; } };'
            'window.showOpenFilePicker = async () => [handle];', base64.b64encode(small).decode('ascii'))
        driver.find_element(By.ID, 'upload-button').click()
        self.assertTrue(wait_for(lambda: self.page.read_file('SMALL.SCH') == small))
        self.assertIsNone(driver.execute_script('return window.written;'))
        wait_for(lambda: driver.find_elements(By.CSS_SELECTOR, '#offer [data-action="open"]'))[0].click()
        self.assertTrue(wait_for(lambda: driver.title == 'Velmora - SMALL.SCH'))
        self.feed('menu Entities > Draw > Line\nwclick 1 1\nwclick 3 2\nkey Esc\nkey Ctrl+S\n')
        saved = self.page.read_file('SMALL.SCH')
        self.assertNotEqual(saved, small)
        written = wait_for(lambda: driver.execute_script('return window.written;'))
        self.assertEqual(base64.b64decode(written), saved)
        self.assertIn('on your disk too', status(driver))


class LaunchTest(PageTest):
    def setUp(self):
        # The system's hand-over of files to the installed app, as the page sees it.
        self.page = browser.Browser()
        self.addCleanup(self.page.close)
        self.page.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source':
            'Object.defineProperty(window, "launchQueue", { configurable: true,'
            '  value: { setConsumer(f) { window.launched = f; } } });'})
        self.page.open(self.server.url)

    def test_a_schematic_handed_to_the_app_is_opened_beside_what_is_there(self):
        driver = self.page.driver
        small = read_bytes(os.path.join(FIXTURES, 'SMALL.SCH'))
        driver.execute_script(
            'const s = atob(arguments[0]); const b = new Uint8Array(s.length);'
            'for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i);'
            'window.launched({ files: [{ getFile: async () => new File([b], "EXAMPLE.SCH") }] });',
            base64.b64encode(small).decode('ascii'))
        # EXAMPLE.SCH holds other bytes: the handed file goes beside it.
        self.assertTrue(wait_for(lambda: self.page.read_file('EXAMPLE1.SCH') == small))
        self.assertTrue(wait_for(lambda: driver.title == 'Velmora - EXAMPLE1.SCH'), driver.title)
        self.assertSameScreen(self.desktop({'EXAMPLE1.SCH': small}).run('key Space\n', ['EXAMPLE1.SCH']),
                              'the handed file opened')


class BackupTest(PageTest):
    def upload(self, page, name, data):
        top = tempfile.mkdtemp(prefix='velmora-upload-')
        self.addCleanup(shutil.rmtree, top, True)
        path = os.path.join(top, name)
        with open(path, 'wb') as f:
            f.write(data)
        page.driver.find_element(By.ID, 'upload').send_keys(path)

    def test_the_backup_holds_every_file_and_restores_into_an_empty_profile(self):
        driver = self.page.driver
        self.feed(read_text(os.path.join(SCRIPTS, 'draw_lines.txt')))
        self.page.write_file('diagrams/NEW.DIA', b'1\r\n')
        files = {n: self.page.read_file(n) for n in self.page.list_files() if not is_recovery_file(n)}
        driver.find_element(By.CSS_SELECTOR, '[data-action="backup"]').click()
        name = 'velmora-folder-%s.zip' % time.strftime('%Y-%m-%d')
        target = os.path.join(self.page.downloads, name)
        self.assertTrue(wait_for(lambda: os.path.exists(target) and os.path.getsize(target) > 0), status(driver))
        time.sleep(0.3)
        data = read_bytes(target)
        top = name[:-len('.zip')] + '/'
        self.assertEqual(unzipped(data), {top + n: b for n, b in files.items()})

        fresh = browser.Browser()
        self.addCleanup(fresh.close)
        fresh.open(self.server.url)
        # One file there already with other bytes: asked before it is replaced.
        fresh.write_file('EXAMPLE.SCH', b'other\r\n')
        fresh.driver.execute_script('window.asked = []; window.confirm = (q) => { window.asked.push(q); return false; };')
        self.upload(fresh, name, data)
        self.assertTrue(wait_for(lambda: 'Restored' in status(fresh.driver)), status(fresh.driver))
        self.assertEqual(fresh.driver.execute_script('return window.asked;'),
                         ['Replace EXAMPLE.SCH of the working folder with the one from %s?' % name])
        self.assertEqual(fresh.read_file('EXAMPLE.SCH'), b'other\r\n')
        self.assertNotIn(name, fresh.list_files())
        for file_name, content in files.items():
            if file_name != 'EXAMPLE.SCH':
                self.assertEqual(fresh.read_file(file_name), content, file_name)
        # Kept over a reload: restored into the storage, not only the page.
        fresh.driver.refresh()
        fresh.wait_ready()
        self.assertEqual(fresh.read_file('LINES.SCH'), files['LINES.SCH'])

    def test_another_zip_is_an_ordinary_file(self):
        out = io.BytesIO()
        with zipfile.ZipFile(out, 'w') as z:
            z.writestr('a.txt', b'a')
        self.upload(self.page, 'parts.zip', out.getvalue())
        self.assertTrue(wait_for(lambda: self.page.read_file('parts.zip') == out.getvalue()))
        self.assertIsNone(self.page.read_file('a.txt'))


class KeyboardTest(PageTest):
    def active(self):
        return self.page.driver.execute_script(
            'const a = document.activeElement; return [a.id || a.tagName, !!a.closest("#panel")];')

    def test_f6_moves_the_keys_to_the_panel_and_back_and_tab_reaches_the_upload(self):
        driver = self.page.driver
        self.feed('key Space\n')
        driver.execute_script('document.getElementById("screen").focus(); window.chosen = 0;'
                              'document.getElementById("upload").click = () => { window.chosen++; };'
                              'window.showOpenFilePicker = () => { window.chosen++; return Promise.reject(new Error("no")); };')
        ActionChains(driver).send_keys(Keys.F6).perform()
        self.assertEqual(self.active(), ['upload-button', True])
        # Tab reaches the open-files control as any other; Enter opens the chooser.
        ActionChains(driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        self.assertNotEqual(self.active()[0], 'upload-button')
        self.assertTrue(self.active()[1])
        ActionChains(driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.active()[0], 'upload-button')
        ActionChains(driver).send_keys(Keys.ENTER).perform()
        self.assertEqual(driver.execute_script('return window.chosen;'), 1)
        ActionChains(driver).send_keys(Keys.F6).perform()
        self.assertEqual(self.active()[0], 'screen')
        # The editor never saw F6: the screen is what a Space alone gives.
        self.wait_until_waiting()
        self.assertSameScreen(self.desktop().run('key Space\n'), 'after F6 twice')
        # The help says so.
        self.assertIn('F6', driver.find_element(By.ID, 'help-text').text)

    def test_the_sheet_of_keys_opens_and_closes(self):
        driver = self.page.driver
        driver.find_element(By.ID, 'keys-button').click()
        sheet = driver.find_element(By.ID, 'keys-sheet')
        self.assertTrue(sheet.is_displayed())
        for words in ['Load Diagram', 'Make Connection', 'Ctrl', 'F6']:
            self.assertIn(words, sheet.text)
        ActionChains(driver).send_keys(Keys.ESCAPE).perform()
        self.assertFalse(driver.find_element(By.ID, 'keys-sheet').is_displayed())
