"""Saves kept inside the folder, the security policy, make serve, loading
failures and working offline."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from selenium.webdriver.common.by import By

import browser
from support import *  # noqa: F401,F403 (the suite's shared helpers)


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
        self.click_pixel(300, 200)
        self.assertEqual(driver.execute_script('return document.activeElement.id;'), 'screen')
        # The pointer moved there, but no button went down.
        script += 'move 300 200\n'
        self.assertSameScreen(self.desktop().run(script), 'after the click that gave the focus')
        self.click_pixel(300, 200)
        self.assertSameScreen(self.desktop().run(script + 'click 300 200\n'), 'after a click with the focus')


    def test_the_browsers_zoom_keys_are_left_to_the_browser(self):
        taken = self.page.driver.execute_script(
            'const c = document.getElementById("screen"); c.focus();'
            'return arguments[0].map(([key, code]) => { const e = new KeyboardEvent("keydown",'
            '  {key, code, ctrlKey: true, bubbles: true, cancelable: true}); c.dispatchEvent(e); return e.defaultPrevented; });',
            [['+', 'Equal'], ['=', 'Equal'], ['-', 'Minus'], ['0', 'Digit0'], ['+', 'NumpadAdd'], ['z', 'KeyZ']])
        self.assertEqual(taken, [False, False, False, False, False, True])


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
        self.print_small()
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
        self.print_small()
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
        # A copy of the built page, with what a folder may hold besides: a
        # file of a page's kind that is none of the page's, links.
        site = tempfile.mkdtemp(prefix='velmora-site-')
        self.addCleanup(shutil.rmtree, site, True)
        shutil.copytree(SETTINGS['site'], site, dirs_exist_ok=True, symlinks=True)
        with open(os.path.join(site, 'notes.html'), 'w') as f:
            f.write('<p>not the page</p>')
        outside = tempfile.mkdtemp(prefix='velmora-outside-')
        self.addCleanup(shutil.rmtree, outside, True)
        with open(os.path.join(outside, 'secret.js'), 'w') as f:
            f.write('secret')
        os.symlink(os.path.join(outside, 'secret.js'), os.path.join(site, 'secret.js'))
        # A page file that is a link is refused too.
        os.rename(os.path.join(site, 'zip.js'), os.path.join(outside, 'zip.js'))
        os.symlink(os.path.join(outside, 'zip.js'), os.path.join(site, 'zip.js'))
        with open(os.path.join(site, 'page-files.txt'), 'a') as f:
            f.write('secret.js\n')
        server = subprocess.Popen(['/usr/bin/python3', os.path.join(SOURCE, 'tools', 'serve_web.py'), site,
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
        # Everything the service worker keeps is served.
        with open(os.path.join(SETTINGS['site'], 'service-worker.js')) as f:
            kept = f.read().split('PAGE_FILES = [')[1].split(']')[0]
        names = [n.strip().strip("'") for n in kept.replace('\n', '').split(',')]
        self.assertIn('page.js', names)
        for name in names:
            if name != 'zip.js':
                self.assertEqual(get('/' + name.lstrip('./'))[0], 200, name + ' is kept offline but not served')
        for path in ['/cmake/CMakeCache.txt', '/cmake/', '/cmake', '/cmake%2FCMakeCache.txt', '/../Makefile',
                     '/cmake/compile_commands.json', '/%2e%2e/Makefile', '/CMakeCache.txt', '/.hidden.js',
                     '/notes.html', '/secret.js', '/zip.js']:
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
            # The page's kept copy would answer; this is the first load without it.
            page.driver.execute_async_script(
                'const done = arguments[arguments.length - 1];'
                'navigator.serviceWorker.getRegistrations().then((r) => Promise.all(r.map((x) => x.unregister())))'
                '  .then(() => caches.keys()).then((k) => Promise.all(k.map((n) => caches.delete(n)))).then(done, done);')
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
            'navigator.serviceWorker.ready.then(() => caches.keys()).then((names) =>'
            '  caches.open(names.find((n) => n.startsWith("velmora-page-")))).then((c) => c.keys())'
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


class UpdateTest(unittest.TestCase):
    """A newer build is kept whole beside the one in use and offered as a reload."""

    def test_a_newer_build_is_offered_once_kept_and_takes_over_whole(self):
        site = tempfile.mkdtemp(prefix='velmora-site-')
        self.addCleanup(shutil.rmtree, site, True)
        shutil.copytree(SETTINGS['site'], site, dirs_exist_ok=True, ignore=shutil.ignore_patterns('cmake'))
        server = browser.Server(site)
        self.addCleanup(server.close)
        page = browser.Browser()
        self.addCleanup(page.close)
        page.open(server.url)
        driver = page.driver
        style = 'const done = arguments[arguments.length - 1]; fetch("page.css").then((r) => r.text()).then(done);'
        self.assertTrue(wait_for(lambda: driver.execute_script('return !!navigator.serviceWorker.controller;')))
        old_style = driver.execute_async_script(style)
        self.assertFalse(driver.find_element(By.ID, 'update').is_displayed())
        # The next build: another version, another style sheet.
        worker = os.path.join(site, 'service-worker.js')
        with open(worker) as f:
            text = f.read()
        with open(worker, 'w') as f:
            f.write(text.replace("const VERSION = '", "const VERSION = 'next-"))
        with open(os.path.join(site, 'page.css'), 'a') as f:
            f.write('\n/* the next build */\n')
        driver.execute_async_script('const done = arguments[arguments.length - 1];'
                                    'navigator.serviceWorker.getRegistration().then((r) => r.update()).then(done, done);')
        self.assertTrue(wait_for(lambda: driver.find_element(By.ID, 'update').is_displayed()), 'no update offered')
        # Until the reload the page in use is served from its own build's files.
        self.assertEqual(driver.execute_async_script(style), old_style)
        driver.find_element(By.ID, 'update-reload').click()
        self.assertTrue(wait_for(lambda: driver.execute_script(
            'return !!window.velmora && document.getElementById("update").hidden;')))
        page.wait_ready()
        self.assertTrue(driver.execute_async_script(style).endswith('/* the next build */\n'))
        kept = driver.execute_async_script('const done = arguments[arguments.length - 1]; caches.keys().then(done);')
        self.assertEqual([k for k in kept if k.startswith('velmora-page')], ['velmora-page-next-' + text.split(
            "const VERSION = '")[1].split("'")[0]])
