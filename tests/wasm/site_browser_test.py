#!/usr/bin/python3
"""The in-browser build in headless Chromium, served as plain files by
Python's http.server with no vorlane-web anywhere: the engine runs in the
page's worker.

    site_browser_test.py SITE_DIR ARTIFACT_DIR

Plays a move and sees the engine's reply, undoes, asks a hint, reviews a
loaded game, downloads its SGF and loads it back, reloads the page into the
same game, and, once the static server has stopped, reloads and plays on
from the browser's cache. Lays the page out on a desktop's, a laptop's and
a phone's screen, with screenshots in ARTIFACT_DIR, and fails on any error
in the browser's console.
"""
import os
import re
import socket
import subprocess
import sys
import time
import unittest

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'web'))
from page_driver import EndsWithTest, PageChecks  # noqa: E402

SITE, ARTIFACTS = sys.argv[1:3]
del sys.argv[1:3]


class StaticServer:
    """The site's folder as any static host serves it, on a free loopback port."""

    def __init__(self):
        with socket.socket() as probe:
            probe.bind(('127.0.0.1', 0))
            self.port = probe.getsockname()[1]
        self.process = subprocess.Popen(
            [sys.executable, '-m', 'http.server', str(self.port), '--bind', '127.0.0.1',
             '--directory', SITE], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.url = f'http://127.0.0.1:{self.port}/'
        for _ in range(100):
            try:
                socket.create_connection(('127.0.0.1', self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError('the static server did not start')

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


class Site(PageChecks, EndsWithTest, unittest.TestCase):
    artifacts = ARTIFACTS

    def setUp(self):
        self.scratch = self.temporary_folder()
        self.server = StaticServer()
        self.addCleanup(self.server.stop)
        self.driver = self.started_browser(self.scratch)
        started = time.monotonic()
        self.driver.get(self.server.url)
        self.wait_for(lambda: 'Your move' in self.status(), 'the first game to start')
        print(f'\npage to first game: {time.monotonic() - started:.2f} s', file=sys.stderr)

    def tearDown(self):
        errors = [e['message'] for e in self.driver.get_log('browser') if e['level'] == 'SEVERE']
        self.assertEqual(errors, [], 'errors in the console')

    def test_play_undo_hint_and_screens(self):
        self.choose('#time', '200')
        self.wait_for(lambda: self.driver.find_element(By.ID, 'time').get_attribute('value') == '200',
                      'the time')
        asked = time.monotonic()
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones('white') == 1, "the engine's reply")
        print(f"first reply at 200 ms a move: {time.monotonic() - asked:.2f} s", file=sys.stderr)
        self.assertIn('Your move', self.status())
        self.assertTrue(self.text('#depths'), 'the depth lines are shown')
        self.driver.find_element(By.ID, 'undo').click()
        self.wait_for(lambda: self.stones() == 0, 'the undo')
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply")
        self.driver.find_element(By.ID, 'hint').click()
        self.wait_for(lambda: self.driver.find_elements(By.CSS_SELECTOR, '#board [data-hint]'), 'the hint')
        self.assertRegex(self.text('#suggestion'), r'^Hint: [A-T]\d+ \(')
        self.screenshot('site-desktop.png')
        self.viewport(1366, 768)
        for selector in ('#board', '#status', '#undo', '#eval-bar'):
            self.assertLessEqual(self.box(selector)['bottom'], self.inner_height(), selector)
        self.screenshot('site-laptop.png')
        self.viewport(390, 844, phone=True)
        self.assertGreaterEqual(self.box('#board')['width'], 380)
        self.wait_for(lambda: self.stones() == 2, 'the game on the phone')
        x, y = self.free_cell()
        self.tap_cell(x, y)
        self.tap_cell(x, y)
        self.wait_for(lambda: self.stones() == 4, "the engine's reply to the tapped move")
        self.assertEqual(self.driver.execute_script('return window.scrollY'), 0)
        self.screenshot('site-phone.png')

    def test_review_and_sgf_round_trip(self):
        self.load_short_game('200')
        self.driver.find_element(By.ID, 'review-start').click()
        # The progress moves position by position while the worker reviews.
        part_done = lambda: re.match(r'Position (\d+) of (\d+)$', self.text('#review-text'))
        self.wait_for(lambda: part_done() and 0 < int(part_done()[1]) < int(part_done()[2]),
                      'the review to be part done', seconds=60)
        self.wait_for(lambda: 'Reviewed 9 moves' in self.text('#note'), 'the review', seconds=60)
        blunder = self.driver.find_element(By.CSS_SELECTOR, '#moves li[data-ply="6"]')
        self.assertEqual(blunder.get_attribute('data-mark'), 'losing move')
        self.assertRegex(self.text('#accuracy'), r'^Black: accuracy \d+.*White: accuracy \d+')
        self.screenshot('site-review.png')

        path, text = self.download_sgf()
        self.assertIn('W[km]BM[2]C[', text)
        self.assertEqual(len(re.findall(r';[BW]\[[a-t]{2}\]', text)), 9)
        self.driver.find_element(By.ID, 'new').click()
        self.wait_for(lambda: self.stones() == 0, 'a new free board')
        self.driver.find_element(By.ID, 'load').send_keys(path)
        self.wait_for(lambda: 'Loaded a game' in self.text('#note'), 'the downloaded game')
        self.assertEqual(self.stones(), 9)
        self.driver.find_element(By.CSS_SELECTOR, '#moves li[data-ply="6"]').click()
        self.assertIn('Losing move', self.text('#suggestion'))

    def test_a_new_game_or_a_cancel_stops_the_engines_at_once(self):
        self.choose('#time', '10000')
        self.wait_for(lambda: self.driver.find_element(By.ID, 'time').get_attribute('value') == '10000',
                      'the time')
        self.click_cell(9, 9)
        self.wait_for(lambda: 'is thinking' in self.status(), 'the engine thinking')
        asked = time.monotonic()
        self.driver.find_element(By.ID, 'new').click()
        self.wait_for(lambda: self.stones() == 0 and 'Your move' in self.status(), 'the new game', seconds=5)
        print(f'new game while the engine thinks: {time.monotonic() - asked:.2f} s', file=sys.stderr)
        self.assertEqual(self.driver.find_element(By.ID, 'time').get_attribute('value'), '10000')

        self.choose('#mode', 'free')
        self.wait_for(lambda: 'Black to move' in self.status(), 'the free board')
        for x in range(4):
            self.click_cell(x, 5 + x % 2)
            self.wait_for(lambda: self.stones() == x + 1, f'move {x + 1}')
        self.driver.find_element(By.ID, 'review-start').click()
        self.wait_for(lambda: self.driver.find_element(By.ID, 'review').is_displayed(), 'the review')
        asked = time.monotonic()
        self.driver.find_element(By.ID, 'review-cancel').click()
        self.wait_for(lambda: not self.driver.find_element(By.ID, 'review').is_displayed(),
                      'the cancel', seconds=5)
        print(f'review cancelled: {time.monotonic() - asked:.2f} s', file=sys.stderr)
        self.assertEqual(self.stones(), 4)
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 5, 'a move after the cancel')

    def test_engine_game_pause_and_swap(self):
        self.choose('#time', '200')
        self.choose('#mode', 'engines')
        self.wait_for(lambda: self.stones() >= 4, 'the engines playing')
        # Asked while an engine searches: the game stops after that move.
        self.driver.find_element(By.ID, 'pause').click()
        self.wait_for(lambda: self.text('#pause') == 'Resume', 'the pause')
        paused = self.stones()
        time.sleep(1)
        self.assertEqual(self.stones(), paused, 'no move after the pause')
        self.driver.find_element(By.ID, 'pause').click()
        self.wait_for(lambda: self.stones() > paused, 'the game going on')

        self.choose('#mode', 'human-0')
        self.wait_for(lambda: self.stones() == 0 and 'Your move' in self.status(), 'a game against the engine')
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply")
        # The engine takes over black and moves for it; the person plays white.
        self.driver.find_element(By.ID, 'swap').click()
        self.wait_for(lambda: self.stones('black') == 2 and 'Your move (white)' in self.status(),
                      "the engine's move for black")

    def test_a_double_click_plays_one_move(self):
        self.choose('#time', '200')
        self.wait_for(lambda: self.driver.find_element(By.ID, 'time').get_attribute('value') == '200',
                      'the time')
        self.driver.execute_script('for (const at of ["9,9", "5,5"])'
                                   ' document.querySelector(`[data-cell="${at}"]`)'
                                   '.dispatchEvent(new MouseEvent("click", {bubbles: true}));')
        self.wait_for(lambda: self.stones('white') == 1, "the engine's reply")
        time.sleep(1)
        self.assertEqual(self.stones(), 2, 'the second click is no move after the reply')
        self.assertIn('Your move', self.status())

    def test_a_reload_keeps_an_engine_game_running(self):
        self.choose('#time', '200')
        self.choose('#mode', 'engines')
        self.wait_for(lambda: self.stones() >= 4, 'the engines playing')
        self.driver.refresh()
        self.wait_for(lambda: self.stones() >= 4, 'the engine game after a reload')
        reloaded = self.stones()
        self.wait_for(lambda: self.stones() > reloaded + 1, 'the engine game going on', seconds=20)
        self.assertEqual(self.text('#pause'), 'Pause')

    def test_reload_and_offline(self):
        self.choose('#time', '200')
        self.wait_for(lambda: self.driver.find_element(By.ID, 'time').get_attribute('value') == '200',
                      'the time')
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply")
        self.driver.refresh()
        self.wait_for(lambda: self.stones() == 2 and 'Your move' in self.status(), 'the game after a reload')
        self.assertEqual(self.driver.find_element(By.ID, 'time').get_attribute('value'), '200',
                         'the time per move is kept too')
        # The service worker has the site by now: the host may go away.
        self.wait_for(lambda: self.driver.execute_script('return navigator.serviceWorker.controller !== null'),
                      'the service worker')
        self.server.stop()
        self.driver.refresh()
        self.wait_for(lambda: self.stones() == 2 and 'Your move' in self.status(), 'the game offline')
        self.click_cell(*self.free_cell())
        self.wait_for(lambda: self.stones() == 4, "the engine's reply offline")
        self.driver.find_element(By.TAG_NAME, 'body').send_keys(Keys.HOME)
        self.assertEqual(self.stones(), 0)


# The module's memory capped, in pages of 64 KiB: too little for the
# engine's table.
NO_ENGINE_PAGES = 2992


class SiteShortOfMemory(PageChecks, EndsWithTest, unittest.TestCase):
    """A fault in the worker says so on the page and settles every request;
    the game on the board is kept and goes on."""
    artifacts = ARTIFACTS

    def setUp(self):
        self.scratch = self.temporary_folder()
        server = StaticServer()
        self.addCleanup(server.stop)
        self.driver = self.started_browser(self.scratch, [f'--js-flags=--wasm-max-mem-pages={NO_ENGINE_PAGES}'])
        self.driver.get(server.url)

    def test_an_engine_that_cannot_start_says_why(self):
        self.wait_for(lambda: 'ran out of memory' in self.status(), 'the failure to be told', seconds=20)
        self.assertIn('close other tabs', self.status())
        self.screenshot('site-out-of-memory.png')
        # Asked again, it fails again, and says so again.
        self.driver.find_element(By.ID, 'new').click()
        self.wait_for(lambda: 'ran out of memory' in self.text('#message'), 'the second failure', seconds=20)

    def test_a_review_short_of_memory_keeps_the_game(self):
        self.wait_for(lambda: 'ran out of memory' in self.status(), 'the failure to be told', seconds=20)
        # A free board needs no engine; its review does.
        self.choose('#mode', 'free')
        self.wait_for(lambda: 'Black to move' in self.status(), 'the free board')
        self.click_cell(9, 9)
        self.click_cell(10, 10)
        self.wait_for(lambda: self.stones() == 2, 'two stones')
        self.driver.find_element(By.ID, 'review-start').click()
        self.wait_for(lambda: 'ran out of memory' in self.text('#message'), 'the failure to be told', seconds=20)
        self.wait_for(lambda: not self.driver.find_element(By.ID, 'review').is_displayed(),
                      'the review to end', seconds=10)
        self.wait_for(lambda: 'Black to move' in self.status(), 'the game put back')
        self.assertEqual(self.stones(), 2)
        self.screenshot('site-review-out-of-memory.png')
        self.click_cell(11, 11)
        self.wait_for(lambda: self.stones() == 3, 'a move in the game kept')


if __name__ == '__main__':
    unittest.main(verbosity=2)
