#!/usr/bin/python3
"""The web board in a real browser: headless Chromium driven over WebDriver
against a running vorlane-web, through the page as a person uses it.

    browser_test.py VORLANE_WEB ENGINE FAKE_ENGINE ARTIFACT_DIR

Starts vorlane-web on a free loopback port, plays, undoes, changes the
rule, watches an engine game to its end, steps through the moves, downloads
and loads SGF files, reviews a loaded game and cancels a review, and checks
that no engine process is left afterwards. Reloads a game in progress, keys
through the page, and lays it out on a laptop's and a phone's screen.
Saves screenshots into ARTIFACT_DIR.
"""
import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest
import urllib.request

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from page_driver import EndsWithTest, PageChecks

WEB, ENGINE, FAKE, ARTIFACTS = sys.argv[1:5]
del sys.argv[1:5]


def children(pid):
    """The process ids whose parent is pid."""
    found = []
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open(f'/proc/{entry}/stat') as stat:
                    fields = stat.read().rsplit(')', 1)[1].split()
                if int(fields[1]) == pid:
                    found.append(int(entry))
            except (OSError, IndexError):
                pass
    return found


class Server:
    def __init__(self, *options):
        self.process = subprocess.Popen([WEB, '--port', '0', *options], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        match = re.search(r'http://127\.0\.0\.1:(\d+)/', line)
        if not match:
            raise RuntimeError(f'vorlane-web said {line!r}')
        self.url = f'http://127.0.0.1:{match.group(1)}/'

    def stop(self):
        """Ends the server; its exit status, and the engines that outlived it."""
        engines = children(self.process.pid)
        self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(timeout=20)
        # Once the server has gone its children would belong to init: look them up by id.
        return code, [pid for pid in engines if os.path.exists(f'/proc/{pid}')]


class ServedTest(EndsWithTest, unittest.TestCase):
    def started_server(self, *options):
        """A vorlane-web stopped when the test ends, which checks that it
        exits cleanly and leaves no engine behind."""
        server = Server(*options)
        self.addCleanup(lambda: self.assertEqual(server.stop(), (0, [])))
        return server


class WebBoard(PageChecks, ServedTest):
    artifacts = ARTIFACTS

    def setUp(self):
        self.scratch = self.temporary_folder()
        self.server = self.started_server('--engine', ENGINE)
        self.driver = self.started_browser(self.scratch)
        self.driver.get(self.server.url)
        self.wait_for(lambda: 'Your move' in self.status(), 'the first game to start')
        # A page that loads cleanly: no failed request (an icon it lacks) nor script error.
        self.assertEqual([e['message'] for e in self.driver.get_log('browser')
                          if e['level'] == 'SEVERE'], [])

    def test_a_screen_reader_hears_what_happens(self):
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply")
        self.wait_for(lambda: re.match(r'^2\. white [A-T]\d+', self.text('#announce')), 'the reply told')
        self.assertEqual(self.driver.find_element(By.ID, 'announce').get_attribute('aria-live'), 'polite')
        # The board is one named thing, its cursor names what is under it.
        self.assertEqual(self.unnamed_graphics(), 0)
        self.assertIn('J9 (black stone)', self.driver.find_element(By.ID, 'board').get_attribute('aria-label'))
        self.assertRegex(self.driver.find_element(By.ID, 'eval-bar').get_attribute('aria-valuetext'),
                         r"^Black's side: [-+]\d+")

    def test_each_tab_keeps_its_own_game(self):
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply")
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window('tab')
        self.driver.get(self.server.url)
        self.wait_for(lambda: 'Your move' in self.status(), "the second tab's game")
        self.assertEqual(self.stones(), 0, 'a new tab starts a game of its own')
        self.click_cell(3, 3)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply in the second tab")
        self.driver.refresh()
        self.wait_for(lambda: self.stones() == 2 and 'Your move' in self.status(), 'the second tab reloaded')
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '#recent li'), [],
                         'a reloaded game is on the board, not among the recent games')
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, '[data-at="3,3"]'), 'its own game')
        self.driver.close()
        self.driver.switch_to.window(first)
        self.driver.refresh()
        self.wait_for(lambda: self.stones() == 2 and 'Your move' in self.status(), 'the first tab reloaded')
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, '[data-at="9,9"]'), 'its own game')
        recent = [item.text for item in self.driver.find_elements(By.CSS_SELECTOR, '#recent li')]
        self.assertEqual(len(recent), 1, 'the closed tab\'s game is a recent game')
        self.assertIn('2 moves', recent[0])

    def test_reload_keeps_the_game(self):
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply")
        game = self.game_id()
        started = time.monotonic()
        self.driver.refresh()
        self.wait_for(lambda: self.stones() == 2 and 'Your move' in self.status(), 'the game after a reload')
        self.assertEqual(self.game_id(), game, "the server's game itself, not a copy")
        print(f'\nreload to restored game: {time.monotonic() - started:.2f} s', file=sys.stderr)
        # Play on in the reattached game: the engine answers.
        self.click_cell(*self.free_cell())
        self.wait_for(lambda: self.stones() == 4, "the engine's reply after the reload")
        # The server has lost the game (as after its restart): the page rebuilds it from its moves.
        self.driver.execute_script(
            'return fetch(`/api/games/${arguments[0]}`, {method: "DELETE"}).then((r) => r.status);', game)
        self.driver.refresh()
        self.wait_for(lambda: self.stones() == 4 and 'Your move' in self.status(), 'the rebuilt game')
        self.assertNotEqual(self.game_id(), game)
        self.click_cell(*self.free_cell())
        self.wait_for(lambda: self.stones() == 6, "the engine's reply in the rebuilt game")

    def test_keys_step_moves_and_never_change_the_game(self):
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply")
        mode = self.driver.find_element(By.ID, 'mode')
        # The keys a person presses right after choosing from a dropdown.
        for select in ('mode', 'rule', 'time'):
            control = self.driver.find_element(By.ID, select)
            before = control.get_attribute('value')
            control.send_keys(Keys.ARROW_LEFT)
            self.assertEqual(self.stones(), 1, f'← on {select} steps back')
            control.send_keys(Keys.ARROW_DOWN, Keys.ARROW_RIGHT, Keys.ARROW_UP)
            control.send_keys(Keys.END)
            self.assertEqual(self.stones(), 2, f'End on {select} shows the last move')
            self.assertEqual(control.get_attribute('value'), before, select)
        self.assertEqual(mode.get_attribute('value'), 'human-0')
        self.assertIn('Your move', self.status())
        numbers = self.driver.find_element(By.ID, 'numbers')
        numbers.click()
        numbers.send_keys(Keys.HOME)
        self.assertEqual(self.stones(), 0, 'Home right after ticking move numbers')
        numbers.send_keys(Keys.ARROW_RIGHT)
        self.assertEqual(self.stones(), 1)
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, '#board .number'))

        # Tab reaches every control, the move list and the board.
        body = self.driver.find_element(By.TAG_NAME, 'body')
        body.click()
        reached = set()
        for _ in range(40):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            reached.add(self.driver.execute_script('return document.activeElement.id'))
        for control in ('mode', 'rule', 'time', 'new', 'board', 'undo', 'numbers', 'moves',
                        'download', 'load'):
            self.assertIn(control, reached)

        # On the board the arrows move a cursor and Enter plays there.
        board = self.driver.find_element(By.ID, 'board')
        board.send_keys(Keys.END)
        x, y = self.free_cell()  # the cursor starts on J9, the first stone
        board.send_keys(*[Keys.ARROW_RIGHT] * (x - 9), *[Keys.ARROW_DOWN] * (y - 9), Keys.ENTER)
        self.wait_for(lambda: self.stones() == 4, 'the move played by keys')
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, f'[data-at="{x},{y}"][data-color="black"]'))

    def test_laptop_shows_board_status_and_controls(self):
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply")
        self.viewport(1280, 900)
        self.screenshot('web-desktop.png')
        self.viewport(1366, 768)
        height = self.inner_height()
        for selector in ('#board', '#status', '#undo', '#eval-bar'):
            self.assertLessEqual(self.box(selector)['bottom'], height, selector)
        self.assertEqual(self.driver.execute_script('return window.scrollY'), 0)
        self.screenshot('web-laptop.png')
        # What a browser's bars leave of a 768 px screen: the board shrinks to fit.
        self.viewport(1366, 657)
        for selector in ('#board', '#status', '#undo', '#review-start'):
            self.assertLessEqual(self.box(selector)['bottom'], 657, selector)
        self.assertGreaterEqual(self.box('#board')['width'], 450)

    def test_phone_two_taps_and_no_scroll(self):
        self.viewport(390, 844, phone=True)
        board = self.box('#board')
        self.assertGreaterEqual(board['width'], 380)
        self.assertLessEqual(board['bottom'], self.inner_height())
        scrolled = self.driver.execute_script('return window.scrollY')
        self.tap_cell(9, 9)
        self.assertEqual(self.stones(), 0, 'the first tap only shows where the stone would go')
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '#board [data-preview="9,9"]')), 1)
        self.assertIn('Tap J9 again to place the stone', self.text('#message'))
        self.tap_cell(8, 8)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '#board [data-preview="8,8"]')), 1)
        self.tap_cell(8, 8)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply to the tapped move")
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '[data-at="8,8"][data-color="black"]') != [], True)
        self.assertEqual(self.driver.execute_script('return window.scrollY'), scrolled)
        self.assertLessEqual(self.box('#board')['bottom'], self.inner_height())
        self.screenshot('web-phone.png')

    def test_phone_on_its_side_shows_board_status_and_controls(self):
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply")
        self.viewport(844, 390, phone=True)
        self.wait_for(lambda: self.stones() == 2, 'the game on the phone')
        board = self.box('#board')
        self.assertGreaterEqual(board['width'], 300, 'the board as tall as the screen allows')
        for selector in ('#board', '#status', '#undo', '#hint', '#review-start'):
            box = self.box(selector)
            self.assertLessEqual(box['bottom'], self.inner_height(), selector)
            self.assertLessEqual(box['right'], 844, selector)
        self.assertEqual(self.driver.execute_script('return window.scrollY'), 0)
        self.screenshot('web-phone-landscape.png')

    def test_new_game_keeps_the_last_in_recent_games(self):
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply")
        self.driver.find_element(By.ID, 'new').click()
        self.wait_for(lambda: self.stones() == 0, 'the new game')
        games = self.driver.find_elements(By.CSS_SELECTOR, '#recent li')
        self.assertEqual(len(games), 1)
        self.assertIn('2 moves', games[0].text)
        buttons = {b.text: b for b in games[0].find_elements(By.CSS_SELECTOR, 'button')}
        buttons['SGF'].click()
        self.wait_for(lambda: [f for f in os.listdir(self.scratch) if f.endswith('.sgf')],
                      "the recent game's download")
        name = [f for f in os.listdir(self.scratch) if f.endswith('.sgf')][0]
        with open(os.path.join(self.scratch, name)) as sgf:
            self.assertRegex(sgf.read(), r'^\(;GM\[4\].*;B\[jj\];W\[[a-t]{2}\]\)$')
        # Opened again, it is the game on the board; the empty one is not kept.
        buttons['Open'].click()
        self.wait_for(lambda: self.stones() == 2, 'the recent game on the board')
        self.assertIn('Your move', self.status())
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '#recent li')), 1)

    def test_play_undo_and_rule(self):
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones('white') == 1, "the engine's reply")
        self.assertEqual(self.stones('black'), 1)
        self.assertIn('Your move', self.status())
        self.assertTrue(self.text('#depths'), 'the depth lines are shown')
        # A click on a taken point changes nothing.
        self.click_cell(9, 9)
        self.assertEqual(self.stones(), 2)
        self.driver.find_element(By.ID, 'undo').click()
        self.wait_for(lambda: self.stones() == 0, 'the undo')
        # Back at the empty board the whole page follows, not the stones alone.
        self.wait_for(lambda: not self.driver.find_elements(By.CSS_SELECTOR, '#moves li'),
                      'the move list to empty')
        for button, enabled in (('hint', True), ('swap', True), ('undo', False)):
            self.assertEqual(self.driver.find_element(By.ID, button).is_enabled(), enabled, button)
        self.assertEqual(self.text('#engine-score'), '')
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '#depths li'), [])
        self.choose('#time', '500')
        self.wait_for(lambda: self.text('#message'), 'the note on the time')
        self.assertEqual(self.text('#message'), 'The engine thinks 500 ms a move from now on.')
        self.choose('#rule', '1')
        self.wait_for(lambda: 'Your move' in self.status(), 'the new game under rule 1')
        self.assertEqual(self.driver.find_element(By.ID, 'rule').get_attribute('value'), '1')
        self.assertEqual(self.stones(), 0)

    def test_engine_game_to_its_end_steps_and_sgf(self):
        self.choose('#time', '200')
        self.choose('#mode', 'engines')
        self.wait_for(lambda: self.driver.find_elements(By.CSS_SELECTOR, '#status.over'),
                      'the engine game to end', seconds=240)
        total = self.stones()
        self.assertGreaterEqual(total, 9)
        self.assertRegex(self.status(), r'(Black|White) wins\.|Draw\.')
        # Five or more under rule 0: a move may join two lines into six.
        run = len(self.driver.find_elements(By.CSS_SELECTOR, '#board .win'))
        self.assertGreaterEqual(run, 5)
        self.screenshot('web-finished-game.png')

        # Step back through the moves: keys, then a click in the list.
        body = self.driver.find_element(By.TAG_NAME, 'body')
        body.send_keys(Keys.ARROW_LEFT)
        self.assertEqual(self.stones(), total - 1)
        body.send_keys(Keys.HOME)
        self.assertEqual(self.stones(), 0)
        body.send_keys(Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
        self.assertEqual(self.stones(), 2)
        self.driver.find_element(By.CSS_SELECTOR, '#moves li[data-ply="5"]').click()
        self.assertEqual(self.stones(), 5)
        body.send_keys(Keys.END)
        self.assertEqual(self.stones(), total)

        # Download, then load the file back into a free board.
        path, text = self.download_sgf()
        self.assertIn('GM[4]', text)
        self.assertIn('SZ[20]', text)
        self.assertEqual(len(re.findall(r';[BW]\[[a-t]{2}\]', text)), total)
        self.choose('#mode', 'free')
        self.wait_for(lambda: self.stones() == 0, 'the free board')
        self.driver.find_element(By.ID, 'load').send_keys(path)
        self.wait_for(lambda: self.stones() == total, 'the loaded game')
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '#board .win')), run)

    def test_broken_sgf_is_named_and_changes_nothing(self):
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2, "the engine's reply")
        cases = [('notes.sgf', 'hello', 'not an SGF file'),
                 ('go.sgf', '(;GM[1]SZ[19];B[aa])', 'not a gomoku game'),
                 ('off.sgf', '(;GM[4]SZ[20];B[jj];W[zz])', 'move 2 [zz] is off the 20x20 board'),
                 ('taken.sgf', '(;GM[4]SZ[20];B[jj];W[jj])', 'move 2 [jj] is on a taken cell')]
        for name, text, message in cases:
            path = os.path.join(self.scratch, name)
            with open(path, 'w') as sgf:
                sgf.write(text)
            self.driver.find_element(By.ID, 'load').send_keys(path)
            self.wait_for(lambda: message in self.text('#message'), f'the message for {name}')
            self.assertIn(name, self.text('#message'))
            self.assertEqual(self.stones(), 2, name)

    def test_review_of_a_loaded_game(self):
        self.load_short_game('500')
        self.driver.find_element(By.ID, 'review-start').click()
        self.wait_for(lambda: re.search(r'Position [1-9] of \d+', self.text('#review-text')),
                      'the review in progress')
        self.assertIn('Reviewing', self.status())
        self.screenshot('web-review-running.png')
        self.wait_for(lambda: 'Reviewed 9 moves' in self.text('#note'), 'the review', seconds=60)
        self.assertFalse(self.driver.find_element(By.ID, 'review').is_displayed())

        marked = self.driver.find_elements(By.CSS_SELECTOR, '#moves li[data-mark]')
        self.assertIn('6', [item.get_attribute('data-ply') for item in marked])
        blunder = self.driver.find_element(By.CSS_SELECTOR, '#moves li[data-ply="6"]')
        self.assertEqual(blunder.get_attribute('data-mark'), 'losing move')
        self.assertIn('??', blunder.text)
        self.assertRegex(self.text('#accuracy'), r'^Black: accuracy \d+.*White: accuracy \d+, .*1 losing move')
        # The graph has every move's point now, not only engine moves.
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '#graph .dot')), 9)
        # On the position before move 6 the engine's move shows as a ghost.
        self.driver.find_element(By.CSS_SELECTOR, '#moves li[data-ply="5"]').click()
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '#board [data-suggestion]')), 1)
        self.assertIn('K12 was played: the losing move', self.text('#suggestion'))
        self.screenshot('web-review.png')

        # The download carries the review; loaded again, its comments show.
        path, text = self.download_sgf()
        self.assertIn('W[km]BM[2]C[', text)
        self.assertIn('Reviewed by', text)
        self.assertIn('PB[Ann]', text)
        self.driver.find_element(By.ID, 'load').send_keys(path)
        self.wait_for(lambda: 'Loaded a game' in self.text('#note'), 'the annotated game')
        self.driver.find_element(By.CSS_SELECTOR, '#moves li[data-ply="6"]').click()
        self.assertIn('Losing move', self.text('#suggestion'))
        self.assertIn('Ann', self.text('#players'))

        # A longer review, cancelled: the game stays as it was.
        self.choose('#time', '10000')
        self.wait_for(lambda: self.driver.find_element(By.ID, 'time').get_attribute('value') == '10000',
                      'the time')
        self.driver.find_element(By.ID, 'review-start').click()
        self.wait_for(lambda: self.driver.find_element(By.ID, 'review').is_displayed(),
                      'the second review')
        self.click_cell(3, 3)
        self.assertIn('being reviewed', self.text('#message'))
        self.driver.find_element(By.ID, 'review-cancel').click()
        self.wait_for(lambda: 'The review was cancelled.' in self.text('#note'), 'the cancel')
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '#moves li[data-mark]'), [])
        self.driver.find_element(By.TAG_NAME, 'body').send_keys(Keys.END)
        self.assertEqual(self.stones(), 9)

    def test_hint_marks_a_free_point_for_the_position_on_view(self):
        self.choose('#time', '1000')
        self.wait_for(lambda: self.driver.find_element(By.ID, 'time').get_attribute('value') == '1000',
                      'the time')
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2 and 'Your move' in self.status(), "the engine's reply")
        # The position before the engine's reply: white to move there.
        self.driver.find_element(By.TAG_NAME, 'body').send_keys(Keys.ARROW_LEFT)
        # The panels speak of the position on view, not of the engine's last move.
        self.assertEqual(self.text('#note'), '')
        self.assertEqual(self.text('#engine-score'), '1. J9: no engine score')
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '#depths li'), [])
        asked = time.monotonic()
        self.driver.find_element(By.ID, 'hint').click()
        self.wait_for(lambda: self.driver.find_elements(By.CSS_SELECTOR, '#board [data-hint]'),
                      'the hint', seconds=20)
        took = time.monotonic() - asked
        x, y = map(int, self.driver.find_element(By.CSS_SELECTOR, '#board [data-hint]')
                   .get_attribute('data-hint').split(','))
        self.assertTrue(0 <= x < 20 and 0 <= y < 20)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, f'#board [data-at="{x},{y}"]'), [])
        self.assertRegex(self.text('#suggestion'), r'^Hint: [A-T]\d+ \(')
        self.assertEqual(self.stones(), 1)
        print(f'hint at 1 s: shown {took:.2f} s after the click', file=sys.stderr)
        self.screenshot('web-hint.png')
        # On the last position the hint is not shown; the game plays on.
        self.driver.find_element(By.TAG_NAME, 'body').send_keys(Keys.END)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '#board [data-hint]'), [])
        self.click_cell(*self.free_cell())
        self.wait_for(lambda: self.stones() == 4, "the engine's next reply")

    def test_engine_thinking_blocks_clicks(self):
        self.choose('#time', '3000')
        self.wait_for(lambda: self.driver.find_element(By.ID, 'time').get_attribute('value') == '3000',
                      'the time')
        self.click_cell(9, 9)
        self.wait_for(lambda: 'is thinking' in self.status(), 'the thinking state')
        self.click_cell(3, 3)
        self.assertIn('not taken', self.text('#message'))
        self.wait_for(lambda: self.stones() == 2, "the engine's reply", seconds=20)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '[data-at="3,3"]'), [])
        self.wait_for(lambda: not self.text('#message'), 'the note to go with the thinking')


# A fake engine's two searches, each scored from the side to move: white's
# reply (black's side: -100, -300, so -200) and then black's hint (+400,
# +600, so +500).
REPLY = 'MESSAGE~pv~level~1,~best~100,~time~0|MESSAGE~pv~level~2,~best~300,~time~0|10,10'
HINT = 'MESSAGE~pv~level~1,~best~400,~time~0|MESSAGE~pv~level~2,~best~600,~time~0|7,7'


class ScriptedEngine(PageChecks, ServedTest):
    artifacts = ARTIFACTS

    def test_a_hint_is_read_from_the_side_it_was_asked_for(self):
        self.scratch = self.temporary_folder()
        server = self.started_server('--engine', f'{FAKE} - {REPLY} {HINT}')
        self.driver = self.started_browser(self.scratch)
        self.driver.get(server.url)
        self.wait_for(lambda: 'Your move' in self.status(), 'the first game to start')
        bar = lambda: self.driver.find_element(By.ID, 'eval-bar').get_attribute('data-score')
        self.click_cell(9, 9)
        self.wait_for(lambda: self.stones() == 2 and 'Your move' in self.status(), "the engine's reply")
        self.assertEqual(self.text('#engine-score'), '2. K10: -200 (depth 2, with the depth before it)')
        self.assertEqual(bar(), '-200')
        self.driver.find_element(By.ID, 'hint').click()
        self.wait_for(lambda: self.text('#suggestion').startswith('Hint:'), 'the hint')
        self.assertEqual(self.text('#suggestion'), 'Hint: H7 (+500, depth 2).')
        self.assertEqual(self.text('#engine-score'), 'Hint: +500 (depth 2, with the depth before it)')
        self.assertEqual([item.text for item in self.driver.find_elements(By.CSS_SELECTOR, '#depths li')],
                         ['depth 1: +400, 0 ms', 'depth 2: +600, 0 ms'])
        # The engine's move keeps its own score: the hint chose no move of the game.
        self.assertEqual(bar(), '-200')
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, '#moves li[data-ply="2"]')
                         .get_attribute('title'), '-200, depth 2')
        self.screenshot('web-hint-side.png')


class FailingEngine(ServedTest):
    def test_a_crashed_engine_loses_plainly(self):
        server = self.started_server('--engine', f'{FAKE} - crash')
        driver = self.started_browser(self.temporary_folder())
        driver.get(server.url)
        WebDriverWait(driver, 30).until(
            lambda d: 'Your move' in d.find_element(By.ID, 'status').text)
        driver.find_element(By.CSS_SELECTOR, '[data-cell="9,9"]').click()
        WebDriverWait(driver, 30).until(
            lambda d: 'failed' in d.find_element(By.ID, 'status').text)
        self.assertIn('Black wins', driver.find_element(By.ID, 'status').text)
        # The buttons say what the server takes: the failed engine takes
        # nothing back, and a swap starts a new game with the colours changed.
        undo = driver.find_element(By.ID, 'undo')
        self.assertFalse(undo.is_enabled())
        self.assertEqual(undo.get_attribute('title'), 'The engine failed: start a new game.')
        self.assertTrue(driver.find_element(By.ID, 'swap').is_enabled())


class FullServer(ServedTest):
    def test_a_full_server_is_asked_again_when_it_says(self):
        server = self.started_server('--engine', f'{FAKE} -', '--max-games', '1')
        driver = self.started_browser(self.temporary_folder())
        opened = urllib.request.urlopen(urllib.request.Request(
            server.url + 'api/games', data=b'{"mode": "free"}', method='POST',
            headers={'Content-Type': 'application/json'}))
        other = json.load(opened)['id']
        driver.get(server.url)
        status = lambda: driver.find_element(By.ID, 'status').text
        WebDriverWait(driver, 10).until(lambda d: 'Trying again in 10 s' in status())
        for button in ('undo', 'swap', 'hint', 'review-start', 'download'):
            self.assertFalse(driver.find_element(By.ID, button).is_enabled(), button)
        urllib.request.urlopen(urllib.request.Request(
            server.url + f'api/games/{other}/leave', data=b'', method='POST'))
        WebDriverWait(driver, 20).until(lambda d: 'Your move' in status())
        self.assertTrue(driver.find_element(By.ID, 'undo').get_attribute('title'))


if __name__ == '__main__':
    unittest.main(verbosity=2)
