"""Sending practice as a learner keys it on a desktop: opens "Передача на ключе…" from the
transmission menu through the accessibility tree, keys a word with the left Ctrl as a straight key
through the X server's test extension (real key events, each element's length and gap with a
little jitter), records the sink meanwhile, checks with Enter, and then checks what was heard
(one tone for every key-down, each as long as the key was held), what the window read ("Принято")
and what the record kept.

    desktop_sending.py PROGRAM RECORDING.wav
"""

import ctypes
import os
import random
import signal
import sqlite3
import subprocess
import sys
import time

from desktop import application, descendant, fail, tones_heard, top_level, wait_for

WORD = "ТИК"
CODES = {"Т": "-", "И": "..", "К": "-.-"}
DOT_MS = 80  # 15 WPM


class Keyboard:
    """Key presses through XTest, as a keyboard's would come."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            fail("cannot open the display")

    def key(self, keysym, down):
        code = self.x11.XKeysymToKeycode(self.display, keysym)
        self.xtst.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x11.XFlush(self.display)


CONTROL_L = 0xFFE3
RETURN = 0xFF0D


def key_word(keyboard, rng):
    """Keys the word; returns the held and the gap lengths as sent, ms."""
    held, gaps = [], []
    for s, sign in enumerate(WORD):
        for e, element in enumerate(CODES[sign]):
            if e > 0 or s > 0:
                gap = (1 if e > 0 else 3) * DOT_MS * rng.uniform(0.9, 1.1)
                time.sleep(gap / 1000)
                gaps.append(gap)
            length = (1 if element == "." else 3) * DOT_MS * rng.uniform(0.9, 1.1)
            start = time.monotonic()
            keyboard.key(CONTROL_L, True)
            time.sleep(length / 1000)
            keyboard.key(CONTROL_L, False)
            held.append((time.monotonic() - start) * 1000)
    return held, gaps


def shoot(name):
    """With TIKTON_E2E_SHOTS set, a screenshot of the display into that folder."""
    folder = os.environ.get("TIKTON_E2E_SHOTS")
    if folder:
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")],
                       check=False)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def main():
    program, recording = sys.argv[1], sys.argv[2]
    rng = random.Random(7)
    recorder = subprocess.Popen(
        ["parecord", "--device=tikton.monitor", "--rate=44100", "--channels=2",
         "--format=s16le", "--file-format=wav", recording])
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    app_process = subprocess.Popen([program], cwd=os.path.dirname(program), env=env)
    try:
        app = wait_for("program in the accessibility tree", lambda: application("tikton"), 20)
        item = wait_for("item Передача на ключе…",
                        lambda: descendant(app, "menu item", "Передача на ключе…"), 10)
        item.queryAction().doAction(0)
        window = wait_for("window Передача на ключе", lambda: top_level(app, "Передача на ключе"),
                          10)
        decoded = wait_for("field Принято", lambda: descendant(window, "text", "Принято"), 10)
        time.sleep(1.0)  # the window takes the keyboard
        keyboard = Keyboard()
        held, gaps = key_word(keyboard, rng)
        time.sleep(1.5)  # the last sign and the word end are read while the key rests
        heard_text = text_of(decoded).strip()
        shoot("sending")
        keyboard.key(RETURN, True)
        keyboard.key(RETURN, False)
        wait_for("window Результат передачи", lambda: top_level(app, "Результат передачи"), 10)
        time.sleep(0.5)
        shoot("result")
    finally:
        recorder.send_signal(signal.SIGINT)
        recorder.wait(10)
        app_process.terminate()
        app_process.wait(10)

    print("read: " + heard_text)
    if heard_text != WORD:
        fail("the window read %r, not %r" % (heard_text, WORD))
    tones = [end - start for start, end in tones_heard(recording, 64)]
    print("held (ms): " + " ".join("%.1f" % h for h in held))
    print("heard (ms): " + " ".join("%.1f" % t for t in tones))
    if len(tones) != len(held):
        fail("%d tones heard for %d key-downs" % (len(tones), len(held)))
    worst = max(abs(t - h) for t, h in zip(tones, held))
    if worst > 12:
        fail("a tone %.1f ms off the time its key was held" % worst)
    # The record lies in the user's application data folder (desktop_test.sh sets XDG_DATA_HOME).
    data = os.environ["XDG_DATA_HOME"]
    records = [os.path.join(folder, name) for folder, _, names in os.walk(data)
               for name in names if name == "record.sqlite"]
    if len(records) != 1:
        fail("%d records under %s" % (len(records), data))
    record = records[0]
    with sqlite3.connect(record) as db:
        rows = db.execute("SELECT keyer, decoded FROM sending_sessions").fetchall()
        places = db.execute("SELECT decoded, elements FROM sending_signs "
                            "WHERE decoded != '' ORDER BY position").fetchall()
    if rows != [("straight", WORD)]:
        fail("the record holds %r" % rows)
    keyed = [float(v) for _, elements in places for v in elements.split(",")]
    print("recorded elements (ms): " + " ".join("%.1f" % k for k in keyed))
    if len(keyed) != len(held) or max(abs(k - h) for k, h in zip(keyed, held)) > 12:
        fail("the record's elements do not follow the keying")
    print("desktop_sending: %s keyed through the X server, heard, read and recorded" % WORD)


main()
