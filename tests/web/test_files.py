"""The working folder's files: uploads, drops, downloads, the file panel's
actions and conversions byte for byte as the command line's."""
import base64
import os
import shutil
import subprocess
import tempfile
import time

from selenium.webdriver.common.by import By

from support import *  # noqa: F401,F403 (the suite's shared helpers)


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

    def test_write_file_puts_a_file_into_a_subfolder(self):
        self.page.write_file('diagrams/NEW.DIA', b'1\r\n')
        self.assertEqual(self.page.read_file('diagrams/NEW.DIA'), b'1\r\n')
        self.assertIn('diagrams/NEW.DIA', self.page.list_files())
        self.assertIsNone(self.page.read_file('diagrams/NONE.DIA'))
        self.assertIsNone(self.page.read_file('../velmora/EXAMPLE.SCH'))
        self.assertIsNone(self.page.read_file('diagrams'))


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
                expected = sorted(expected + ['dxf', 'kicad', 'netlist', 'open', 'svg'])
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
        # Inside one folder named after the drawing, as it unpacks.
        expected = {'EXAMPLE/' + n: b for n, b in folder_files(os.path.join(desktop.folder, 'EXAMPLE-kicad')).items()}
        self.act('EXAMPLE.SCH', 'kicad')
        data = wait_for(lambda: self.page.read_file('EXAMPLE-kicad.zip'), 30)
        self.assertIsNotNone(data, self.page.driver.find_element(By.CSS_SELECTOR, '[data-status]').text)
        self.assertEqual(self.downloaded('EXAMPLE-kicad.zip'), data)
        self.assertEqual(unzipped(data), expected)

    def test_the_zip_opens_in_pythons_zipfile_with_every_name_and_byte(self):
        files = {'a.txt': b'one\r\n', 'empty': b'', 'sub/b.bin': bytes(range(256)) * 40, 'n\u00e4me.kicad_sch': b'x'}
        data = self.page.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'const files = arguments[0].map(([n, t]) => { const s = atob(t); const b = new Uint8Array(s.length);'
            '  for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i); return [n, b]; });'
            'import("./zip.js").then((m) => { const z = m.zip(files); let text = "";'
            '  for (let i = 0; i < z.length; i += 8192) text += String.fromCharCode.apply(null, z.subarray(i, i + 8192));'
            '  done(btoa(text)); });', [[n, base64.b64encode(b).decode('ascii')] for n, b in files.items()])
        self.assertEqual(unzipped(base64.b64decode(data)), files)

    def test_the_page_reads_back_zips_stored_and_deflated(self):
        import io
        import zipfile
        files = {'top/a.txt': b'one\r\n' * 300, 'top/sub/b.bin': bytes(range(256)) * 40, 'top/empty': b''}
        for method in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED):
            out = io.BytesIO()
            with zipfile.ZipFile(out, 'w', method) as z:
                z.writestr('top/', b'')
                for name, data in files.items():
                    z.writestr(name, data)
            read = self.page.driver.execute_async_script(
                'const done = arguments[arguments.length - 1]; const s = atob(arguments[0]);'
                'const b = new Uint8Array(s.length); for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i);'
                'import("./zip.js").then((m) => m.unzip(b)).then((f) => done(f && f.map(([n, d]) =>'
                '  [n, btoa(String.fromCharCode.apply(null, Array.from(d)))])));',
                base64.b64encode(out.getvalue()).decode('ascii'))
            self.assertEqual({n: base64.b64decode(d) for n, d in read}, files, method)
        # Damaged: a byte of a file changed, so its check fails.
        broken = bytearray(out.getvalue())
        broken[broken.index(b'top/a.txt') + 12] ^= 0xFF
        self.assertIsNone(self.page.driver.execute_async_script(
            'const done = arguments[arguments.length - 1]; const s = atob(arguments[0]);'
            'const b = new Uint8Array(s.length); for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i);'
            'import("./zip.js").then((m) => m.unzip(b)).then(done, () => done("threw"));',
            base64.b64encode(bytes(broken)).decode('ascii')))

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
