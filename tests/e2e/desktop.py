"""What the desktop drivers share: failing with a line, waiting for something to show,
finding the program and its parts in the accessibility tree, and finding the tones in a
recording of the sink."""

import array
import os
import sys
import time
import wave

import pyatspi


def fail(message):
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    print(name + ": " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, find, timeout):
    end = time.time() + timeout
    while time.time() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    fail("no " + what + " after %d s" % timeout)


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def top_level(app, name):
    """The application's window of that title."""
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.name == name:
            return child
    return None


def descendant(node, role, name):
    if node.getRoleName() == role and node.name == name:
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            found = descendant(child, role, name)
            if found is not None:
                return found
    return None


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def tones_heard(path, floor):
    """The tones of a WAV recording as (start, end) in ms from its beginning, in order. A tone is
    a run of samples of the first channel louder than floor with no silence of a millisecond in
    it (a sine's own zero crossings are far shorter)."""
    with wave.open(path) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        samples = array.array("h")
        samples.frombytes(w.readframes(w.getnframes()))
    left = samples[0::channels]
    bridge = rate // 1000
    tones, start, last = [], None, None
    for i, x in enumerate(left):
        if abs(x) > floor:
            if start is None:
                start = i
            elif i - last > bridge:
                tones.append((start, last))
                start = i
            last = i
    if start is not None:
        tones.append((start, last))
    return [(a * 1000 / rate, b * 1000 / rate) for a, b in tones]
