#!/usr/bin/env python3
"""Plays the demo game the way a person does, with real X events from
xdotool, on the test run's Xvfb: skips the intro, walks the menu by
keyboard, changes the music volume in Options, starts a game, moves the
basket, catches a star, pauses and resumes, quits to the menu, quits the
game, starts it again and finds the new high score on the menu (the profile
survived).

The game tells what happened on its debug channel ("demo: score 1"); the
test waits for those lines. At each step a screenshot of the window is taken
with ffmpeg's x11grab and checked loosely: the screen changed, the score's
corner changed. The screenshots are kept as PNG files in the work folder.

Usage: play_demo.py RUNNER GAME_DIR WORK_DIR   (DISPLAY must be set)
Also: play_demo.py --long-run SECONDS RUNNER GAME_DIR WORK_DIR
runs the game's attract mode that long and checks that its memory stops
growing once the first game has ended (and at the latest after the first
sixth of the run) and that it writes no warnings."""

import os
import queue
import re
import shutil
import subprocess
import sys
import threading
import time

WIDTH, HEIGHT = 800, 600


class Failure(Exception):
    pass


class Game:
    started = []

    def __init__(self, runner, game, work, extra=()):
        env = dict(os.environ)
        env["XDG_RUNTIME_DIR"] = os.path.join(work, "runtime")
        env["XDG_DATA_HOME"] = os.path.join(work, "data")
        os.makedirs(env["XDG_RUNTIME_DIR"], exist_ok=True)
        self.lines = queue.Queue()
        self.log = []
        self.process = subprocess.Popen([runner, *extra, game], stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, env=env, text=True, bufsize=1)
        Game.started.append(self)
        threading.Thread(target=self._read, daemon=True).start()
        self.window = None

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def expect(self, pattern, timeout=30):
        """Waits for a line matching the pattern; returns the match."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.2)
            except queue.Empty:
                continue
            if line is None:
                raise Failure("the game ended while waiting for %r" % pattern)
            self.log.append(line)
            match = re.search(pattern, line)
            if match:
                return match
        raise Failure("no line matching %r within %d s" % (pattern, timeout))

    def find_window(self):
        for _ in range(100):
            found = subprocess.run(["xdotool", "search", "--name", "^Star Catcher$"],
                                   capture_output=True, text=True).stdout.split()
            if found:
                self.window = found[0]
                return
            time.sleep(0.1)
        raise Failure("the game's window did not appear")

    def finish(self, timeout=30):
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the game did not end")
        while True:
            line = self.lines.get()
            if line is None:
                break
            self.log.append(line)
        return code


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def key(name):
    xdotool("key", "--delay", "80", name)
    time.sleep(0.15)


def hold(name, seconds):
    xdotool("keydown", name)
    time.sleep(seconds)
    xdotool("keyup", name)


def shot(game, work, name):
    """The window's pixels (RGB rows) and a PNG copy of them."""
    png = os.path.join(work, name + ".png")
    source = ["-f", "x11grab", "-window_id", game.window, "-i", os.environ["DISPLAY"]]
    subprocess.run(["ffmpeg", "-v", "error", "-y", *source, "-frames:v", "1", png], check=True)
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         check=True, capture_output=True).stdout
    if len(raw) != WIDTH * HEIGHT * 3:
        raise Failure("%s: the window is not %dx%d" % (name, WIDTH, HEIGHT))
    return raw


def difference(a, b, box=(0, 0, WIDTH, HEIGHT)):
    """Mean absolute difference of two shots inside box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    total = 0
    for y in range(y0, y1, 2):
        row = (y * WIDTH + x0) * 3
        end = (y * WIDTH + x1) * 3
        total += sum(abs(p - q) for p, q in zip(a[row:end:3], b[row:end:3]))
    count = ((y1 - y0 + 1) // 2) * (x1 - x0)
    return total / count


def brightness(a, box):
    x0, y0, x1, y1 = box
    total = 0
    for y in range(y0, y1, 2):
        row = (y * WIDTH + x0) * 3
        total += sum(a[row:(y * WIDTH + x1) * 3])
    return total / (((y1 - y0 + 1) // 2) * (x1 - x0) * 3)


def changed(a, b, what, box=(0, 0, WIDTH, HEIGHT), threshold=2.0):
    d = difference(a, b, box)
    print("%s: difference %.2f" % (what, d))
    if d < threshold:
        raise Failure("%s: the screen did not change (difference %.2f)" % (what, d))


SCORE_BOX = (20, 10, 440, 58)
BEST_BOX = (150, 478, 650, 522)
BASKET_BOX = (0, 500, WIDTH, 580)


def play(runner, game_dir, work):
    game = Game(runner, game_dir, work)
    game.expect(r"demo: profile high score 0\b")
    game.expect(r"demo: screen intro")
    game.find_window()
    xdotool("mousemove", "--window", game.window, "4", "4")
    # The intro lasts four seconds; the key must come before it ends.
    time.sleep(0.8)
    intro = shot(game, work, "1-intro")
    key("space")
    game.expect(r"demo: intro skipped")
    game.expect(r"demo: screen menu")
    time.sleep(1.0)
    menu = shot(game, work, "2-menu")
    changed(intro, menu, "intro to menu")

    # Options: Down to the second button, Return, then the music slider.
    key("Down")
    key("Return")
    game.expect(r"demo: screen options")
    time.sleep(0.8)
    options = shot(game, work, "3-options")
    changed(menu, options, "menu to options")
    key("Left")
    game.expect(r"demo: music volume 70")
    key("Left")
    game.expect(r"demo: music volume 60")
    time.sleep(0.3)
    quieter = shot(game, work, "4-options-volume")
    changed(options, quieter, "the slider's knob moved", box=(340, 160, 640, 220), threshold=0.5)
    key("Escape")
    game.expect(r"demo: screen menu")
    time.sleep(0.8)

    # Play: the first button has the focus again.
    key("Return")
    game.expect(r"demo: screen play")
    time.sleep(0.5)
    start = shot(game, work, "5-play")
    changed(menu, start, "menu to the game")
    xdotool("keydown", "Left")
    time.sleep(0.35)
    moved = shot(game, work, "6-moved")
    xdotool("keyup", "Left")
    changed(start, moved, "the basket moved", box=BASKET_BOX, threshold=0.5)
    hold("Right", 0.35)
    game.expect(r"demo: score 1\b", timeout=40)
    time.sleep(0.3)
    scored = shot(game, work, "7-scored")
    changed(start, scored, "the score's text", box=SCORE_BOX, threshold=1.0)

    key("Escape")
    game.expect(r"demo: paused")
    time.sleep(0.5)
    paused = shot(game, work, "8-paused")
    changed(scored, paused, "the pause dialog")
    if brightness(paused, (0, 0, 200, 120)) >= brightness(scored, (0, 0, 200, 120)):
        raise Failure("the pause dialog does not shade the game")
    key("Escape")
    game.expect(r"demo: resumed")
    time.sleep(0.5)
    resumed = shot(game, work, "9-resumed")
    changed(paused, resumed, "the game after the pause")

    # Pause again and leave through the dialog's second button.
    key("Escape")
    game.expect(r"demo: paused")
    time.sleep(0.4)
    key("Down")
    key("Return")
    best = int(game.expect(r"demo: high score (\d+)").group(1))
    if best < 1:
        raise Failure("the high score is %d after catching a star" % best)
    time.sleep(1.0)
    menu_after = shot(game, work, "10-menu-best")
    changed(menu, menu_after, "the best score's text", box=BEST_BOX, threshold=1.0)

    # Quit from the menu: Down, Down, Return.
    key("Down")
    key("Down")
    key("Return")
    game.expect(r"demo: bye")
    code = game.finish()
    if code != 0:
        raise Failure("the game ended with %d" % code)
    check_clean(game.log)

    # A new start finds the profile: the best score and the music volume.
    again = Game(runner, game_dir, work)
    again.expect(r"demo: profile high score %d, music 60\b" % best)
    again.expect(r"demo: screen intro")
    again.find_window()
    xdotool("mousemove", "--window", again.window, "4", "4")
    time.sleep(0.5)
    xdotool("click", "1")
    again.expect(r"demo: intro skipped")
    again.expect(r"demo: high score %d\b" % best)
    time.sleep(1.0)
    restarted = shot(again, work, "11-restarted")
    if difference(menu_after, restarted, BEST_BOX) > difference(menu, restarted, BEST_BOX):
        raise Failure("after a restart the menu does not show the saved best score")
    key("Up")
    key("Return")
    again.expect(r"demo: bye")
    if again.finish() != 0:
        raise Failure("the second run did not end cleanly")
    check_clean(again.log)
    print("played: best score %d" % best)


def check_clean(log):
    bad = [line for line in log if line.startswith(("Warning:", "Error:")) or "Panic" in line]
    if bad:
        raise Failure("the game wrote:\n" + "\n".join(bad))


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def long_run(seconds, runner, game_dir, work):
    """The attract mode plays by itself; memory is sampled every second."""
    game = Game(runner, game_dir, work)
    game.expect(r"demo: screen intro")
    game.find_window()
    samples = []
    started = time.monotonic()
    games = 0
    first_game_over = None
    while time.monotonic() - started < seconds:
        time.sleep(1)
        samples.append((time.monotonic() - started, rss_kib(game.process.pid)))
        while not game.lines.empty():
            line = game.lines.get()
            if line is None:
                raise Failure("the game ended during the long run")
            game.log.append(line)
            if "demo: game over" in line:
                games += 1
                if first_game_over is None:
                    first_game_over = time.monotonic() - started
                print("  %4d s: %s" % (time.monotonic() - started, line))
    game.process.terminate()
    game.finish()
    for t, rss in samples:
        if int(t) % 60 == 0 or t == samples[-1][0]:
            print("  %4d s: %d KiB" % (t, rss))
    # Caches settle once every screen, picture and sound has been used: after
    # the first game has ended and the menu is back.
    settle_from = max(seconds / 6, (first_game_over or 0) + 10)
    settle = [rss for t, rss in samples if t >= settle_from]
    if not settle:
        raise Failure("the run ended before the memory could settle")
    first = settle[0]
    peak = max(settle)
    print("long run: %d s, %d games over, memory %d KiB after %d s, %d KiB at the end, peak %d KiB"
          % (seconds, games, first, settle_from, samples[-1][1], peak))
    check_clean(game.log)
    if games < 1:
        raise Failure("the attract mode never finished a game")
    # Allocator noise is allowed; a leak of a frame's worth of anything is not.
    if peak > first * 1.05 + 2048:
        raise Failure("memory grew from %d KiB to %d KiB" % (first, peak))


def use_test_display():
    """The test run's Xvfb writes "DISPLAY PID" into a file."""
    state = os.environ.get("VELK_TEST_DISPLAY_FILE")
    if state and os.path.exists(state):
        with open(state) as text:
            os.environ["DISPLAY"] = text.read().split()[0]


def main():
    arguments = sys.argv[1:]
    use_test_display()
    try:
        if arguments and arguments[0] == "--long-run":
            seconds = int(arguments[1])
            runner, game_dir, work = arguments[2:5]
            shutil.rmtree(work, ignore_errors=True)
            os.makedirs(work)
            long_run(seconds, runner, game_dir, work)
        else:
            runner, game_dir, work = arguments[:3]
            shutil.rmtree(work, ignore_errors=True)
            os.makedirs(work)
            play(runner, game_dir, work)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        for game in Game.started:
            if game.process.poll() is None:
                game.process.kill()
                game.process.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
