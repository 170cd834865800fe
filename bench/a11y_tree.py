#!/usr/bin/python3
"""How long a screen reader or a test robot takes to read the desktop
program's window over AT-SPI, at rest and while "Extract all frames" runs.

A read walks the window's whole accessibility tree the way such a client
does without a cache: for every node its role, name, states and children,
one D-Bus call each, one after another. Every call is answered by the
program's window thread, so a busy window shows here at once.

    a11y_tree.py PID FOLDER FRAMES [--reads N] [--rounds R] [--timeout S] [--title T]
    a11y_tree.py PID --show [--title T]

--show prints what a screen reader finds for each node instead: its role,
name, description and the labels it is labelled by, indented by depth.

PID is the running program, FOLDER the subfolder its run writes FRAMES
pictures into. Reads the tree N times at rest (after one read that warms
Qt's accessible objects), clicks "Extract all frames" with xdotool where
the tree says the button is, reads the tree again and again until the last
picture is written, waits for the run's end and does it again, R runs in
all (a busy window gives few reads a run), then prints the figures. Needs DISPLAY and
DBUS_SESSION_BUS_ADDRESS with the AT-SPI bus running (bench/
accessibility-during-run.sh sets them up), Debian's python3-gi and xdotool.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

ACCESSIBLE = "org.a11y.atspi.Accessible"
ROOT = "/org/a11y/atspi/accessible/root"
NULL_PATH = "/org/a11y/atspi/null"
ROLE_PROGRESS_BAR = 42
ROLE_PUSH_BUTTON = 43
STATE_ENABLED = 8
STATE_SHOWING = 25
RELATION_LABELLED_BY = 2
# Seconds without a new picture after which the run counts as stuck.
STALL_LIMIT = 120


class TimedOut(Exception):
    pass


class Bus:
    """The accessibility bus, with a deadline for the calls in flight."""

    def __init__(self):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                  GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NONE, 10000, None)
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.connection = Gio.DBusConnection.new_for_address_sync(reply.unpack()[0], flags, None, None)
        self.deadline = None

    def call(self, name, path, interface, method, args=None, start=False):
        timeout_ms = 25000
        if self.deadline is not None:
            timeout_ms = int((self.deadline - time.monotonic()) * 1000)
            if timeout_ms <= 0:
                raise TimedOut()
        try:
            flags = Gio.DBusCallFlags.NONE if start else Gio.DBusCallFlags.NO_AUTO_START
            reply = self.connection.call_sync(name, path, interface, method, args, None, flags, timeout_ms, None)
        except GLib.Error as error:
            if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT):
                raise TimedOut() from None
            raise
        return reply.unpack()

    def property(self, node, name):
        return self.call(node[0], node[1], "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", (ACCESSIBLE, name)))[0]

    def children(self, node, start=False):
        found = self.call(node[0], node[1], ACCESSIBLE, "GetChildren", start=start)[0]
        return [tuple(child) for child in found if child[1] != NULL_PATH]


def has_state(states, state):
    return bool(states[state // 32] & (1 << (state % 32)))


def read_tree(bus, window):
    """Every node under the window, as (node, role, name, states)."""
    nodes = []
    pending = [window]
    while pending:
        node = pending.pop()
        try:
            role = bus.call(node[0], node[1], ACCESSIBLE, "GetRole")[0]
            name = bus.property(node, "Name")
            states = bus.call(node[0], node[1], ACCESSIBLE, "GetState")[0]
            children = bus.children(node)
        except GLib.Error:
            continue  # a node that went away while it was read, as the progress bar may
        nodes.append((node, role, name, states))
        pending.extend(reversed(children))
    return nodes


def show_tree(bus, window):
    """Each node as a screen reader finds it, one line each, by depth."""
    pending = [(window, 0)]
    while pending:
        node, depth = pending.pop()
        role = bus.call(node[0], node[1], ACCESSIBLE, "GetRoleName")[0]
        name = bus.property(node, "Name")
        description = bus.property(node, "Description")
        labels = []
        for relation, targets in bus.call(node[0], node[1], ACCESSIBLE, "GetRelationSet")[0]:
            if relation == RELATION_LABELLED_BY:
                labels += [bus.property(tuple(target), "Name") for target in targets]
        line = f"{'  ' * depth}{role}: {name!r}"
        if labels:
            line += f" labelled by {', '.join(repr(label) for label in labels)}"
        if description:
            line += f" ({description!r})"
        print(line)
        pending.extend((child, depth + 1) for child in reversed(bus.children(node)))


def timed_read(bus, window, timeout):
    """Seconds one whole read took (None past the timeout), and its nodes."""
    start = time.monotonic()
    bus.deadline = start + timeout
    try:
        nodes = read_tree(bus, window)
    except TimedOut:
        return None, []
    finally:
        bus.deadline = None
    return time.monotonic() - start, nodes


def find_window(bus, pid, title, limit):
    # Properties.GetAll on an application's root crashes Qt 6.4's bridge: only Get is used.
    end = time.monotonic() + limit
    while time.monotonic() < end:
        # The registry starts on the first call for it.
        for app in bus.children(("org.a11y.atspi.Registry", ROOT), start=True):
            try:
                owner = bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "GetConnectionUnixProcessID", GLib.Variant("(s)", (app[0],)))[0]
                if owner != pid:
                    continue
                for child in bus.children(app):
                    states = bus.call(child[0], child[1], ACCESSIBLE, "GetState")[0]
                    # The skinned window is a plain widget: a filler, not a frame.
                    if bus.property(child, "Name") == title and has_state(states, STATE_SHOWING):
                        return child
            except GLib.Error:
                pass  # the splash, or an application that just left
        time.sleep(0.1)
    return None


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def pictures(folder):
    try:
        return os.listdir(folder)
    except FileNotFoundError:
        return []


def last_written(folder):
    times = [os.stat(os.path.join(folder, name)).st_mtime_ns for name in pictures(folder)]
    return max(times) / 1e9


def seconds(value, timeout):
    return f"> {timeout:g} s (timeout)" if value is None else f"{value:.3f} s"


def worst_of(values):
    return None if None in values else max(values)


def median_of(values):
    """The median, with a timed-out read (None) counted as the longest."""
    ordered = sorted(values, key=lambda v: float("inf") if v is None else v)
    middle = len(ordered) // 2
    if len(ordered) % 2:
        return ordered[middle]
    low, high = ordered[middle - 1], ordered[middle]
    return None if low is None or high is None else (low + high) / 2


def run_once(bus, window, args, click):
    """One "Extract all frames": its seconds from the click to the last
    picture, and the reads taken while it went on."""
    shutil.rmtree(args.folder, ignore_errors=True)
    clicked = time.time()
    subprocess.run(["xdotool", "mousemove", str(click[0]), str(click[1]), "click", "1"], check=True)
    # The reads count from the first picture on, when the run is surely under way.
    while not pictures(args.folder):
        if time.time() - clicked > 60:
            sys.exit(f"the click at {click} started no run: nothing in {args.folder}")
        time.sleep(0.005)
    reads = []
    written, moved = 0, time.monotonic()
    while (count := len(pictures(args.folder))) < args.frames:
        if count != written:
            written, moved = count, time.monotonic()
        elif not alive(args.pid):
            sys.exit(f"the program ended during the run, after {count} of {args.frames} pictures")
        elif time.monotonic() - moved > STALL_LIMIT:
            sys.exit(f"the run stalled at {count} of {args.frames} pictures")
        reads.append(timed_read(bus, window, args.timeout)[0])
    return last_written(args.folder) - clicked, reads


def wait_for_end(bus, progress):
    """Until the run's progress bar is hidden: the window takes clicks again."""
    end = time.monotonic() + STALL_LIMIT
    while time.monotonic() < end:
        if not has_state(bus.call(progress[0], progress[1], ACCESSIBLE, "GetState")[0], STATE_SHOWING):
            return
        time.sleep(0.05)
    sys.exit("the run's progress bar stayed on screen after the last picture")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pid", type=int)
    parser.add_argument("folder", nargs="?")
    parser.add_argument("frames", type=int, nargs="?")
    parser.add_argument("--show", action="store_true", help="print the tree as a screen reader finds it")
    parser.add_argument("--reads", type=int, default=20, help="reads at rest (default 20)")
    parser.add_argument("--rounds", type=int, default=3, help="runs, one after another (default 3)")
    parser.add_argument("--timeout", type=float, default=30, help="seconds one read may take (default 30)")
    parser.add_argument("--title", default="Strovane", help="the window's title")
    args = parser.parse_args()

    bus = Bus()
    window = find_window(bus, args.pid, args.title, 30)
    if window is None:
        sys.exit(f"no window \"{args.title}\" of process {args.pid} on the accessibility bus")
    if args.show:
        show_tree(bus, window)
        return
    if args.folder is None or args.frames is None:
        parser.error("FOLDER and FRAMES are needed for the timed reads")

    taken, nodes = timed_read(bus, window, args.timeout)
    if taken is None:
        sys.exit(f"the first read of the tree took longer than {args.timeout:g} s")

    def control(role, name):
        found = next((n for n in nodes if n[1] == role and n[2] == name), None)
        if found is None:
            sys.exit(f"no \"{name}\" in the window's accessibility tree")
        return found

    button = control(ROLE_PUSH_BUTTON, "Extract all frames")
    progress = control(ROLE_PROGRESS_BAR, "Extraction progress")[0]
    if not has_state(button[3], STATE_ENABLED):
        sys.exit("\"Extract all frames\" is disabled: is the video open?")
    print(f"tree at rest: {len(nodes)} nodes, 4 calls each a read")

    rest = [timed_read(bus, window, args.timeout)[0] for _ in range(args.reads)]
    print(f"at rest:       {len(rest)} reads, median {seconds(median_of(rest), args.timeout)}")

    x, y, width, height = bus.call(button[0][0], button[0][1], "org.a11y.atspi.Component", "GetExtents",
                                   GLib.Variant("(u)", (0,)))[0]
    click = (x + width // 2, y + height // 2)
    during, runs = [], []
    for round_number in range(1, args.rounds + 1):
        took, reads = run_once(bus, window, args, click)
        during += reads
        runs.append(took)
        slowest = f", the slowest {seconds(worst_of(reads), args.timeout)}" if reads else ""
        count = f"{len(reads)} read{'' if len(reads) == 1 else 's'}"
        print(f"round {round_number}: the run {took:.2f} s, {count} during it{slowest}")
        wait_for_end(bus, progress)

    if not during:
        print("during the run: no read (the runs ended first)")
        return
    print(f"during the run: {len(during)} reads, median {seconds(median_of(during), args.timeout)}, "
          f"worst {seconds(worst_of(during), args.timeout)}")
    still, busy = median_of(rest), median_of(during)
    if still is None:
        print("during / rest: unknown (the reads at rest timed out)")
    elif busy is None:
        print(f"during / rest: > {args.timeout / still:.1f} (median over median)")
    else:
        print(f"during / rest: {busy / still:.2f} (median over median)")
    print(f"the run: {args.frames} frames in {median_of(runs):.2f} s (median, click to last picture)")


if __name__ == "__main__":
    main()
