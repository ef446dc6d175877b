#!/usr/bin/python3
"""A browser test whose browser cannot start fails, and leaves nothing
running: every server its tests started is stopped although their setUp
failed.

    browser_cleanup_test.py BROWSER_TEST ARGS...

Runs BROWSER_TEST ARGS with a chromedriver that exits at once, in a session
of its own, and looks for processes of that session once it has ended.
"""
import os
import subprocess
import sys
import time


def session_members(session):
    """The live processes of a session: their ids and command lines."""
    found = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open(f'/proc/{entry}/stat') as stat:
                    fields = stat.read().rsplit(')', 1)[1].split()
                # State, parent, group, session; a zombie has ended.
                if int(fields[3]) == session and fields[0] != 'Z':
                    with open(f'/proc/{entry}/cmdline', 'rb') as cmdline:
                        found[int(entry)] = cmdline.read().replace(b'\0', b' ').decode(errors='replace')
            except (OSError, IndexError, ValueError):
                pass
    return found


def main():
    environment = dict(os.environ, VORLANE_CHROMEDRIVER='/bin/false')
    run = subprocess.Popen([sys.executable, *sys.argv[1:]], env=environment, start_new_session=True,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output, _ = run.communicate(timeout=600)
    # A server given SIGTERM may take a moment to go.
    for _ in range(50):
        left = session_members(run.pid)
        if not left:
            break
        time.sleep(0.1)
    for pid in left:
        try:
            os.kill(pid, 9)
        except OSError:
            pass
    if run.returncode == 0:
        print(output)
        sys.exit('FAILED: the browser tests passed without a browser')
    if left:
        print(output[-4000:])
        sys.exit('FAILED: left running:\n  ' + '\n  '.join(left.values()))
    print('ok: the browser tests failed without a browser and left nothing running')


if __name__ == '__main__':
    main()
