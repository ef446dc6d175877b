#!/usr/bin/python3
"""A load run of vorlane-web (not a unit test: it reports figures).

    load_run.py VORLANE_WEB ENGINE [seconds] [clients]

Starts vorlane-web on a free loopback port with its default four games and
lets many clients at once, for about 20 s, load the page, poll game states,
send bad requests, play moves, and start games beyond the limit. Prints
requests/s, the longest answer, the 5xx answers (the limit's 503 apart) and
the server's memory before and after; fails on any other 5xx, a request
that got no answer, an engine process left once every client has left its
games, or one left after the server stopped.
"""
import http.client
import json
import os
import random
import re
import signal
import subprocess
import sys
import threading
import time

WEB, ENGINE = sys.argv[1:3]
SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 20
CLIENTS = int(sys.argv[4]) if len(sys.argv) > 4 else 16


def resident_kib(pid):
    with open(f'/proc/{pid}/status') as status:
        for line in status:
            if line.startswith('VmRSS:'):
                return int(line.split()[1])
    return -1


def children(pid):
    found = []
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open(f'/proc/{entry}/stat') as stat:
                    if int(stat.read().rsplit(')', 1)[1].split()[1]) == pid:
                        found.append(int(entry))
            except (OSError, IndexError):
                pass
    return found


class Figures:
    def __init__(self):
        self.lock = threading.Lock()
        self.requests = 0
        self.longest = 0.0
        self.slowest = ''
        self.statuses = {}
        self.failures = []

    def add(self, status, seconds, what):
        with self.lock:
            self.requests += 1
            if seconds > self.longest:
                self.longest, self.slowest = seconds, what
            self.statuses[status] = self.statuses.get(status, 0) + 1
            if status == 0 or (status >= 500 and status != 503):
                self.failures.append(f'{what}: {status}')


def client(port, figures, until, seed):
    rng = random.Random(seed)
    connection = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
    games = []

    def ask(method, path, body=None, headers=None):
        started = time.monotonic()
        try:
            connection.request(method, path, body, headers or {})
            response = connection.getresponse()
            data = response.read()
            status = response.status
        except (OSError, http.client.HTTPException):
            connection.close()
            data, status = b'', 0
        figures.add(status, time.monotonic() - started, f'{method} {path[:40]}')
        return status, data

    while time.monotonic() < until:
        kind = rng.random()
        if kind < 0.25:
            ask('GET', rng.choice(['/', '/main.js', '/board.js', '/style.css']))
        elif kind < 0.45 and games:
            ask('GET', f'/api/games/{rng.choice(games)}')
        elif kind < 0.6:
            bad = rng.choice([
                ('POST', '/api/games', '{not json', None),
                ('POST', '/api/games/' + '0' * 32 + '/move', '{"x":1,"y":1}', None),
                ('GET', '/../../etc/passwd', None, None),
                ('GET', '/', None, {'Host': 'rebound.example'}),
                ('POST', '/api/games', '{}', {'Origin': 'http://elsewhere.example'}),
                ('POST', '/api/games', ' ' * 70000, None),
            ])
            ask(*bad)
        elif kind < 0.75 and games:
            game = rng.choice(games)
            ask('POST', f'/api/games/{game}/move',
                json.dumps({'x': rng.randrange(20), 'y': rng.randrange(20)}))
        elif kind < 0.9:
            status, data = ask('POST', '/api/games', json.dumps({'mode': 'human', 'thinkingMs': 100}))
            if status == 201:
                games.append(json.loads(data)['id'])
        elif games:
            ask('DELETE', f'/api/games/{games.pop(rng.randrange(len(games)))}')
    for game in games:
        ask('DELETE', f'/api/games/{game}')


def main():
    server = subprocess.Popen([WEB, '--port', '0', '--engine', ENGINE], stdout=subprocess.PIPE,
                              text=True)
    port = int(re.search(r':(\d+)/', server.stdout.readline()).group(1))
    before = resident_kib(server.pid)
    figures = Figures()
    started = time.monotonic()
    until = started + SECONDS
    threads = [threading.Thread(target=client, args=(port, figures, until, n))
               for n in range(CLIENTS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    elapsed = time.monotonic() - started
    after = resident_kib(server.pid)
    time.sleep(1)  # an engine whose game was just left may still be exiting
    engines = children(server.pid)
    engines_open = len(engines)
    server.send_signal(signal.SIGTERM)
    code = server.wait(timeout=30)
    # Once the server has gone its children would belong to init: look them up by id.
    left = [pid for pid in engines if os.path.exists(f'/proc/{pid}')]

    limited = figures.statuses.get(503, 0)
    other_5xx = sum(n for s, n in figures.statuses.items() if s >= 500 and s != 503)
    print(f'{CLIENTS} clients, {elapsed:.1f} s: {figures.requests} requests, '
          f'{figures.requests / elapsed:.0f} requests/s, longest answer {figures.longest * 1000:.0f} ms ({figures.slowest})')
    print('answers by status: ' + ', '.join(f'{s}: {n}' for s, n in sorted(figures.statuses.items())))
    print(f'5xx: {other_5xx} (and {limited} 503 at the game limit); no answer: '
          f'{figures.statuses.get(0, 0)}')
    print(f'server memory: {before / 1024:.1f} MiB before, {after / 1024:.1f} MiB after; '
          f'engines left 1 s after the clients {engines_open}, left after SIGTERM {len(left)}, exit status {code}')
    for failure in figures.failures[:10]:
        print('failed:', failure)
    return 0 if not figures.failures and not engines_open and not left and code == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
