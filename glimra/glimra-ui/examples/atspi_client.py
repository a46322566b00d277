#!/usr/bin/python3
"""An assistive-technology client for the window tests, written with pyatspi.

    atspi_client.py dump APP
        Every object of the application APP, one line each (tab-separated): depth, role,
        name, states, screen extents x,y,w,h, actions, value, description.
    atspi_client.py act APP ACTION NAME [SECONDS [UNTIL]]
        Listens for the change events, then acts on the first object named NAME: ACTION is
        "click" (its action of that name) or "focus" (the Component's grabFocus). Prints each
        event received in SECONDS (default 3; with UNTIL, until half a second after the first
        event from an object named UNTIL) as "event", type, source name, detail1, any_data;
        then the dump, as the client's cache now sees it.

The application, and its window's content, are waited for up to 30 s each; a failure is written to standard error and gives
exit status 1.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402


def fail(text):
    print(text, file=sys.stderr)
    sys.exit(1)


def find_app(name, seconds=30.0):
    deadline = GLib.get_monotonic_time() + int(seconds * 1e6)
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        if GLib.get_monotonic_time() > deadline:
            fail("no application named %r on the accessibility bus" % name)
        GLib.usleep(100000)


def wait_ready(app, seconds=30.0):
    """The window's content comes with the application's first frame."""
    deadline = GLib.get_monotonic_time() + int(seconds * 1e6)
    while True:
        app.clearCache()
        frame = app.getChildAtIndex(0) if app.childCount > 0 else None
        if frame is not None:
            frame.clearCache()
            if frame.childCount > 0:
                return app
        if GLib.get_monotonic_time() > deadline:
            fail("the window of %r stays empty" % app.name)
        GLib.usleep(100000)


def walk(acc, depth=0):
    yield depth, acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def actions(acc):
    try:
        a = acc.queryAction()
    except NotImplementedError:
        return []
    return [a.getName(i) for i in range(a.nActions)]


def line(depth, acc):
    states = ",".join(sorted(s.value_nick for s in acc.getState().getStates()))
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        extents = "%d,%d,%d,%d" % (e.x, e.y, e.width, e.height)
    except NotImplementedError:
        extents = ""
    try:
        value = "%g" % acc.queryValue().currentValue
    except NotImplementedError:
        value = ""
    fields = [str(depth), acc.getRole().value_name, acc.name, states, extents, ",".join(actions(acc)), value,
              acc.description]
    return "\t".join(fields)


def dump(app):
    for depth, acc in walk(app):
        print(line(depth, acc))


def act(app, action, name, seconds, until=None):
    target = None
    for _, acc in walk(app):
        if acc.name == name and (action != "click" or "click" in actions(acc)):
            target = acc
            break
    if target is None:
        fail("no object named %r with %r" % (name, action))

    heard = []

    def on_event(event):
        source = event.source.name if event.source is not None else ""
        print("\t".join(["event", event.type, source, str(event.detail1), str(event.any_data)]), flush=True)
        if until is not None and source == until and not heard:
            heard.append(source)
            GLib.timeout_add(500, lambda: pyatspi.Registry.stop())

    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed", "object:property-change", "object:children-changed", "object:bounds-changed")

    def go():
        if action == "click":
            a = target.queryAction()
            ok = a.doAction(actions(target).index("click"))
        else:
            ok = target.queryComponent().grabFocus()
        print("acted\t%s" % ok, flush=True)
        return False

    GLib.idle_add(go)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(
        on_event, "object:state-changed", "object:property-change", "object:children-changed", "object:bounds-changed")
    dump(app)


def main(argv):
    if len(argv) >= 3 and argv[1] == "dump":
        dump(wait_ready(find_app(argv[2])))
    elif len(argv) >= 5 and argv[1] == "act" and argv[3] in ("click", "focus"):
        act(wait_ready(find_app(argv[2])), argv[3], argv[4], float(argv[5]) if len(argv) > 5 else 3.0,
            argv[6] if len(argv) > 6 else None)
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
