"""The README's pictures of the browser page, taken in headless Chromium:
the page at 1366 x 768 with the example drawing loaded, and the printed
page's dialog over the editor.

usage: web_screenshots.py BUILD-WEB OUT-DIR
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import browser  # noqa: E402

LOAD_EXAMPLE = 'key Space\nmenu File > Load Diagram\ntype example\nkey Enter\nkey y\n'


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    site, out = sys.argv[1], sys.argv[2]
    server = browser.Server(site)
    page = browser.Browser()
    try:
        page.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': 1366, 'height': 768, 'deviceScaleFactor': 1, 'mobile': False})
        page.open(server.url)
        assert page.feed(LOAD_EXAMPLE) is None
        time.sleep(0.5)
        page.driver.save_screenshot(os.path.join(out, 'web-page.png'))
        page.driver.execute_script('window.print = () => {};')
        assert page.feed('menu File > Print Drawing > Total\n') is None
        time.sleep(0.5)
        page.driver.save_screenshot(os.path.join(out, 'web-print.png'))
    finally:
        page.close()
        server.close()


if __name__ == '__main__':
    main()
