"""Drives a first start of the program through the accessibility tree: "Передача" → "Начать урок",
then waits until "Проверить приём" can be chosen, records the sink meanwhile and checks what it
heard: the opening signal, ten groups of five signs of lesson 2 (К and М) once, the end signal.

    desktop_lesson.py PROGRAM RECORDING.wav
"""

import os
import signal
import subprocess
import sys
import time

from desktop import application, descendant, enabled, fail, tones_heard, wait_for


def signs_heard(path, dot_ms):
    """The recording's signs as dot-dash codes, and the silences between them (ms)."""
    tones = tones_heard(path, 300)
    codes, gaps, code = [], [], ""
    for k, (begin, end) in enumerate(tones):
        code += "." if end - begin < 2 * dot_ms else "-"
        silence = tones[k + 1][0] - end if k + 1 < len(tones) else None
        if silence is None or silence >= 2 * dot_ms:
            codes.append(code)
            code = ""
            if silence is not None:
                gaps.append(silence)
    return codes, gaps


def main():
    program, recording = sys.argv[1], sys.argv[2]
    recorder = subprocess.Popen(
        ["parecord", "--device=tikton.monitor", "--rate=44100", "--channels=2",
         "--format=s16le", "--file-format=wav", recording])
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    app_process = subprocess.Popen([program], cwd=os.path.dirname(program), env=env)
    try:
        app = wait_for("program in the accessibility tree", lambda: application("tikton"), 20)
        lesson = wait_for("item Начать урок",
                          lambda: descendant(app, "menu item", "Начать урок"), 10)
        check = descendant(app, "menu item", "Проверить приём")
        if check is None or enabled(check):
            fail("Проверить приём is missing or can be chosen before any transmission")
        try:
            lesson.queryAction().doAction(0)
        except Exception as error:  # the reply comes when the whole transmission has sounded
            if "reply" not in str(error):
                raise
        # The groups sound; then the copy waits for its check.
        wait_for("copy to check", lambda: True if enabled(check) else None, 120)
        time.sleep(2.0)  # what the recorder holds still reaches its file
    finally:
        recorder.send_signal(signal.SIGINT)
        recorder.wait(10)
        app_process.terminate()
        app_process.wait(10)

    codes, gaps = signs_heard(recording, 30)
    print("heard: " + " ".join(codes))
    if codes[:3] != ["...-"] * 3 or codes[-2:] != [".-", ".-."]:
        fail("no opening signal Ж Ж Ж or end signal А Р")
    groups = codes[3:-2]
    if len(groups) != 50:
        fail("%d signs between the signals, not the 50 of one pass" % len(groups))
    strangers = [c for c in groups if c not in ("-.-", "--")]
    if strangers:
        fail("signs beyond lesson 2: " + " ".join(strangers))
    # The pauses after each group are longer than those between the signs of a group.
    group_gaps = [g for g in gaps[3:-2] if g > 220]
    if len(group_gaps) != 9:
        fail("%d pauses between groups, not 9: %s" % (len(group_gaps), gaps))
    print("desktop_lesson: one pass of 10 groups of К and М, as lesson 2 sends them")


main()
