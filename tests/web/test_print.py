"""Printing: the printed page over the editor, and the editor back."""

from selenium.webdriver.common.by import By

import browser
from support import *  # noqa: F401,F403 (the suite's shared helpers)


class PrintTest(PageTest):
    def test_printing_shows_the_page_and_the_editor_comes_back_on_the_saved_schematic(self):
        driver = self.page.driver
        driver.execute_script('window.printed = 0; window.print = () => { window.printed += 1; };')
        small = self.print_small()
        self.assertEqual(driver.execute_script('return window.printed;'), 1)
        # The tab still names the drawing while the editor starts again.
        self.assertEqual(driver.title.lower(), 'velmora - small.sch')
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
