"""The browser edition in real headless Chromium, checked against the
desktop program: the same scripts fed to the page and to velmora --script
give the same files byte for byte and the same screen pixel for pixel. The
tests live in the test_*.py files beside this one, by what they test.

usage: run_web_tests.py --site BUILD-WEB --velmora VELMORA [unittest options]
"""
import argparse
import os
import sys
import time
import unittest

import support


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True, help='the built page (build-web)')
    parser.add_argument('--velmora', required=True, help='the desktop program, for velmora --script')
    arguments, rest = parser.parse_known_args()
    support.SETTINGS['site'] = os.path.abspath(arguments.site)
    support.SETTINGS['velmora'] = os.path.abspath(arguments.velmora)
    started = time.time()
    # Every test_*.py beside this file; unittest's own options pick among them.
    tests = unittest.defaultTestLoader.discover(support.HERE, pattern='test_*.py', top_level_dir=support.HERE)
    names = [t.id() for suite in tests for group in suite for t in group]
    # Tests named on the command line run alone; options (-k PATTERN, -f) apply to all.
    named = [a for i, a in enumerate(rest) if not a.startswith('-') and (i == 0 or rest[i - 1] != '-k')]
    program = unittest.main(module=None, argv=[sys.argv[0]] + rest + ([] if named else names), exit=False,
                            verbosity=2)
    print('browser suite: %.1f s' % (time.time() - started))
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == '__main__':
    main()
