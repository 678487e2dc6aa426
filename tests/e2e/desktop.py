"""What the desktop drivers share: failing with a line, waiting for something to show, and
finding the program and its parts in the accessibility tree."""

import os
import sys
import time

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
