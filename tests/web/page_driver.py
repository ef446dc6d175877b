"""The page in headless Chromium as the browser tests drive it: the browser,
and what a test reads of the page and does on it as a person would. The
web board's tests and the in-browser build's share it."""
import os
import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


def program(setting, *names):
    """The program a setting names, else the first of names on PATH."""
    found = os.environ.get(setting) or next(filter(None, map(shutil.which, names)), None)
    if not found:
        raise RuntimeError(f'none of {", ".join(names)} on PATH; {setting} may name it')
    return found


def browser(downloads, flags=()):
    """Headless Chromium with its downloads in that folder, and the flags given."""
    options = webdriver.ChromeOptions()
    options.binary_location = program('VORLANE_CHROMIUM', 'chromium', 'chromium-browser')
    # Chromium's sandbox will not start as root; a user keeps it.
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    for flag in ('--headless', '--disable-gpu', '--disable-dev-shm-usage',
                 '--disable-background-networking', '--disable-component-update',
                 '--disable-sync', '--no-first-run', '--no-proxy-server',
                 '--window-size=1280,900', f'--user-data-dir={downloads}/profile', *flags):
        options.add_argument(flag)
    options.add_experimental_option('prefs', {'download.default_directory': downloads,
                                              'download.prompt_for_download': False})
    driver = webdriver.Chrome(
        service=Service(program('VORLANE_CHROMEDRIVER', 'chromedriver')), options=options)
    driver.execute_cdp_cmd('Page.setDownloadBehavior',
                           {'behavior': 'allow', 'downloadPath': downloads})
    return driver


class EndsWithTest:
    """For a test case: what it starts ends with it, however it ends (a
    browser that cannot start fails setUp, after which no tearDown runs)."""

    def temporary_folder(self):
        folder = tempfile.mkdtemp(prefix='vorlane-browser-test-')
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        return folder

    def started_browser(self, downloads, flags=()):
        driver = browser(downloads, flags)
        self.addCleanup(driver.quit)
        return driver


# Black makes five on row 9; white's K12 (move 6) leaves black's open three.
SHORT_GAME = ('(;GM[4]FF[4]SZ[20]PB[Ann]PW[Bob];B[jj];W[kk];B[ij];W[kl];B[hj];W[km]'
              ';B[gj];W[aa];B[fj])')


class PageChecks:
    """For a test case with self.driver on the page, self.artifacts, the
    folder its screenshots go to, and self.scratch, the browser's download
    folder."""

    def load_short_game(self, thinking_ms):
        """SHORT_GAME, loaded from a file onto a free board at that time a move."""
        self.choose('#time', thinking_ms)
        self.choose('#mode', 'free')
        self.wait_for(lambda: 'Black to move' in self.status(), 'the free board')
        path = os.path.join(self.scratch, 'short.sgf')
        with open(path, 'w') as sgf:
            sgf.write(SHORT_GAME)
        self.driver.find_element(By.ID, 'load').send_keys(path)
        self.wait_for(lambda: self.stones() == 9, 'the loaded game')

    def download_sgf(self):
        """Downloads the game on the board: the file's path and text."""
        self.driver.find_element(By.ID, 'download').click()
        saved = lambda: [f for f in os.listdir(self.scratch)
                         if f.startswith('vorlane-') and f.endswith('.sgf')]
        self.wait_for(saved, 'the download')
        path = os.path.join(self.scratch, saved()[0])
        with open(path) as sgf:
            return path, sgf.read()

    def wait_for(self, condition, what, seconds=30):
        try:
            WebDriverWait(self.driver, seconds, poll_frequency=0.1).until(lambda _: condition())
        except Exception:
            self.fail(f'waited {seconds} s for {what}; status: {self.status()!r}, '
                      f'message: {self.text("#message")!r}')

    def text(self, selector):
        return self.driver.find_element(By.CSS_SELECTOR, selector).text

    def status(self):
        return self.text('#status')

    def stones(self, color=None):
        selector = f'#board [data-color="{color}"]' if color else '#board [data-color]'
        return len(self.driver.find_elements(By.CSS_SELECTOR, selector))

    def click_cell(self, x, y):
        self.driver.find_element(By.CSS_SELECTOR, f'[data-cell="{x},{y}"]').click()

    def choose(self, select, value):
        self.driver.execute_script(
            'const s = document.querySelector(arguments[0]); s.value = arguments[1];'
            's.dispatchEvent(new Event("change"));', select, value)

    def screenshot(self, name):
        os.makedirs(self.artifacts, exist_ok=True)
        path = os.path.join(self.artifacts, name)
        self.driver.save_screenshot(path)
        return path

    def viewport(self, width, height, phone=False):
        """Lays the page out as on a screen of that size; a phone's takes touch."""
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': phone})
        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': phone})
        self.driver.refresh()
        self.wait_for(lambda: 'move' in self.status(), 'the page again')

    def box(self, selector):
        return self.driver.execute_script(
            'const r = document.querySelector(arguments[0]).getBoundingClientRect();'
            'return {top: r.top, bottom: r.bottom, left: r.left, right: r.right, width: r.width};',
            selector)

    def inner_height(self):
        return self.driver.execute_script('return window.innerHeight')

    def unnamed_graphics(self):
        """How many drawn things a screen reader meets with no name."""
        nodes = self.driver.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
        return sum(1 for n in nodes if not n.get('ignored') and
                   n.get('role', {}).get('value', '').startswith('graphics') and
                   not n.get('name', {}).get('value'))

    def game_id(self):
        """The id of the game the page keeps as its own."""
        return self.driver.execute_script(
            'return JSON.parse(sessionStorage.getItem("vorlane.current") || "{}").id')

    def free_cell(self):
        """A point near the centre with no stone on it."""
        for x, y in ((9, 9), (10, 10), (11, 11), (8, 8), (12, 12), (7, 7), (13, 13)):
            if not self.driver.find_elements(By.CSS_SELECTOR, f'[data-at="{x},{y}"]'):
                return x, y
        self.fail('no free point near the centre')

    def tap_cell(self, x, y):
        """A finger's tap on the point: touch events at its centre."""
        cell = self.box(f'[data-cell="{x},{y}"]')
        at = {'x': (cell['left'] + cell['right']) / 2, 'y': (cell['top'] + cell['bottom']) / 2}
        for kind, points in (('touchStart', [at]), ('touchEnd', [])):
            self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})
