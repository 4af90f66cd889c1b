#!/usr/bin/python3
"""Walks VORN's accessibility tree over AT-SPI, as a screen reader sees it.

Started by atspi-walk.sh inside a private D-Bus session and on a private X
display. It starts VORN on a patient file, shows each page and two dialogs
with the keys a person would press, and checks what a reader would speak:
every focusable object that shows has a name, the graph page's chart offers
its scores as a table, and the hearing-aid type lists are named by their ear.

Exit codes: 0 all is well, 1 a check failed, 77 AT-SPI cannot run here.
"""

import argparse
import os
import signal
import subprocess
import sys
import time

SKIP = 77


class Failed(Exception):
    pass


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIP)


try:
    import pyatspi
    from gi.repository import Atspi, Gio, GLib
except (ImportError, ValueError) as error:
    skip(f"the AT-SPI bindings cannot be loaded ({error}): apt-get install python3-pyatspi gir1.2-atspi-2.0")


def a11y_bus_address():
    """The accessibility bus's address, from its launcher on the session bus;
    None where no launcher can start."""
    try:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                  GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NONE, 20000, None)
        return reply.unpack()[0] or None
    except GLib.Error as error:
        print(f"no accessibility bus: {error.message}")
        return None


def wait_for(what, probe, seconds=20.0, alive=None):
    """The first true answer of PROBE within SECONDS, else a failure naming WHAT;
    ALIVE, when given, is asked first each time and fails when the program ended."""
    deadline = time.monotonic() + seconds
    while True:
        if alive:
            alive()
        try:
            answer = probe()
        except GLib.Error:
            answer = None  # an object gone while it was being read
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise Failed(f"{what}, after {seconds:.0f} s")
        time.sleep(0.05)


def end_process(process):
    """Ends PROCESS if it still runs: asked first, killed after 10 s."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def children(obj):
    try:
        count = obj.get_child_count()
    except GLib.Error:
        return []
    found = []
    for i in range(count):
        try:
            child = obj.get_child_at_index(i)
        except GLib.Error:
            continue
        if child is not None:
            found.append(child)
    return found


def describe(obj):
    return f"{obj.get_role_name()} '{obj.get_name()}'"


def walk(obj, path=()):
    """OBJ and every object under it that shows, with its path of roles and
    names from OBJ down. As a reader does, it goes into no object that does
    not show: nothing under it shows either."""
    here = path + (describe(obj),)
    yield obj, here
    for child in children(obj):
        if showing(child):
            yield from walk(child, here)


def has(obj, state):
    return obj.get_state_set().contains(state)


def showing(obj):
    return has(obj, Atspi.StateType.SHOWING)


def find(root, role, name=None):
    """The first showing object under ROOT of ROLE (and NAME)."""
    for obj, _ in walk(root):
        if obj.get_role() == role and (name is None or obj.get_name() == name):
            return obj
    return None


class Vorn:
    """The running program, reached by its process and its AT-SPI application."""

    def __init__(self, program, patient, log, platform=None, log_mode="wb"):
        """PLATFORM: Qt's platform plug-in to start on, by default X's;
        LOG_MODE "ab" puts the log after what is in LOG already."""
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   QT_LOGGING_RULES="vorn.window.info=true")
        env.pop("QT_QPA_PLATFORM", None)
        if platform:
            env["QT_QPA_PLATFORM"] = platform
        self.log = log
        with open(log, log_mode) as out:
            self.process = subprocess.Popen([program, patient], stdout=out, stderr=subprocess.STDOUT, env=env)
        self.app = None

    def check_running(self):
        status = self.process.poll()
        if status is not None:
            how = f"signal {-status}" if status < 0 else f"status {status}"
            raise Failed(f"VORN ended ({how})")

    def wait_for(self, what, probe, seconds=20.0):
        """The first true answer of PROBE within SECONDS while VORN runs."""
        return wait_for(what, probe, seconds, alive=self.check_running)

    def said(self):
        with open(self.log, encoding="utf-8", errors="replace") as said:
            return said.read()

    def application(self):
        for app in children(pyatspi.Registry.getDesktop(0)):
            try:
                if app.get_process_id() == self.process.pid:
                    # Read afresh on every walk: a cached state may be one
                    # the program has already left.
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            except GLib.Error:
                continue
        return None

    def start(self):
        self.app = wait_for("VORN did not show on the accessibility bus", self.application, 30)
        self.window = wait_for("no main window on the accessibility bus",
                               lambda: find(self.app, Atspi.Role.FRAME, "VORN v2.0 - AVERY.VRN"), 30)
        wait_for("the splash screen did not go", lambda: "splash gone" in self.said(), 30)
        self.window_id = wait_for("no X window of VORN", self.x_window, 30)

    def x_window(self, title="VORN v2.0 - AVERY.VRN"):
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid),
                                "--name", f"^{title}$"], capture_output=True, text=True)
        return found.stdout.split()[0] if found.stdout.split() else None

    def press(self, *keys, window=None):
        """Real key presses on WINDOW (the main window), focused first, as a
        person types; with no window manager nothing else gives it the focus."""
        window = window or self.window_id
        subprocess.run(["timeout", "20", "xdotool", "windowfocus", "--sync", window], capture_output=True)
        subprocess.run(["xdotool", "key", *keys], check=True)

    def top_level(self, role, name):
        """The showing top-level window of ROLE and NAME, if there is one."""
        for window in children(self.app):
            if window.get_role() == role and window.get_name() == name and showing(window):
                return window
        return None

    def menu_item(self, name):
        """The item NAME of the open menu, once it shows."""
        for menu, _ in walk(self.window):
            if menu.get_role() == Atspi.Role.POPUP_MENU:
                item = find(menu, Atspi.Role.MENU_ITEM, name)
                if item:
                    return item
        return None

    def end(self):
        end_process(self.process)


def unnamed_focusable(root):
    """Each focusable, showing object under ROOT that a reader cannot speak, by
    its path; and how many focusable, showing objects there are."""
    unnamed, focusable = [], 0
    for obj, path in walk(root):
        if not has(obj, Atspi.StateType.FOCUSABLE):
            continue
        focusable += 1
        if not obj.get_name().strip():
            unnamed.append(" > ".join(path))
    return unnamed, focusable


def every_object(obj, path=()):
    """OBJ and every object under it, showing or not, with its path."""
    here = path + (describe(obj),)
    yield obj, here
    for child in children(obj):
        yield from every_object(child, here)


def check_nothing_shows_hidden(root, where):
    """Nothing says it shows under an object that does not: a reader that
    goes by what shows would read it off a page that is not there. Qt's own
    closed drop-down lists say their items show, and are left out."""
    wrong = []
    for obj, path in every_object(root):
        if showing(obj) or obj.get_role() == Atspi.Role.LIST:
            continue
        wrong += [" > ".join(path + (describe(child),)) for child in children(obj) if showing(child)]
    if wrong:
        raise Failed(f"{where}: {len(wrong)} objects show under objects that do not:\n  " + "\n  ".join(wrong[:10]))


def check_names(root, where):
    unnamed, focusable = unnamed_focusable(root)
    if unnamed:
        raise Failed(f"{where}: {len(unnamed)} focusable objects have no name:\n  " + "\n  ".join(unnamed))
    if focusable == 0:
        raise Failed(f"{where}: no focusable object shows")
    print(f"{where}: {focusable} focusable objects, each with its name")


def check_chart_table(window):
    """The graph page's chart offers its scores as a table a reader can go
    through cell by cell, hearing each cell's row and column."""
    chart = find(window, Atspi.Role.CHART)
    if chart is None or not chart.get_name().strip():
        raise Failed(f"the graph page shows no named chart: {chart and describe(chart)}")
    table = next((child for child in children(chart) if child.get_role() == Atspi.Role.TABLE), None)
    if table is None:
        raise Failed(f"{describe(chart)} offers no table")
    caption = table.get_caption()
    if not ((caption and caption.get_name().strip()) or table.get_name().strip()):
        raise Failed(f"{describe(table)} has no caption and no name")
    rows, columns = table.get_n_rows(), table.get_n_columns()
    if rows < 3 or columns < 2:
        raise Failed(f"{describe(table)} has {rows} rows and {columns} columns")
    for column in range(columns):
        header = table.get_column_header(column)
        if not ((header and header.get_name().strip()) or table.get_column_description(column).strip()):
            raise Failed(f"{describe(table)}: column {column} has no header")
    for row in range(rows):
        for column in range(columns):
            cell = table.get_accessible_at(row, column)
            if cell is None or not cell.get_name().strip():
                raise Failed(f"{describe(table)}: cell {row},{column} has no name: {cell and describe(cell)}")
    print(f"graph page: {describe(table)}, {rows} x {columns} cells, each with its name")


def check_type_lists(window):
    """Each type list is named by its ear, not by the type it shows."""
    for name in ("Right ear type", "Left ear type"):
        if find(window, Atspi.Role.COMBO_BOX, name) is None:
            lists = [describe(obj) for obj, _ in walk(window) if obj.get_role() == Atspi.Role.COMBO_BOX]
            raise Failed(f"data entry page: no list named '{name}' shows; the lists are {lists}")
    print("data entry page: the type lists are named by their ear")


# Each page: the keys that show it, the name VORN logs when it does, an object
# that shows on it alone, and what else is checked there. The first page shows
# at start; it comes last, through the View menu.
PAGES = [
    (["ctrl+2"], "fmBatchEntry", (Atspi.Role.RADIO_BUTTON, "Question 1, answer A, Not at All"), check_type_lists),
    (["ctrl+3"], "fmClientEdit", (Atspi.Role.PUSH_BUTTON, "Next"), None),
    (["ctrl+4"], "fmGraphData", (Atspi.Role.CHART, None), check_chart_table),
    (["alt+w", ("Demographics", "d")], "fmClientInfo", (Atspi.Role.TEXT, "Last name"), None),
]
# Each dialog: the menu and item that open it, its title, the key that closes
# it (the About box takes no Escape: its Ok button is the default).
DIALOGS = [
    (["alt+h", ("About", "a")], "About", "Return"),
    (["alt+f", ("Print Preview...", "v")], "Print Preview", "Escape"),
]


def press_all(vorn, keys):
    """Presses KEYS in turn; for a (menu item, key) pair, once the item shows."""
    for key in keys:
        if isinstance(key, tuple):
            item, key = key
            wait_for(f"no menu item '{item}' shows", lambda: vorn.menu_item(item))
        vorn.press(key)


def walk_pages(vorn, dump):
    for keys, page, (role, name), check in PAGES:
        mark = len(vorn.said())
        press_all(vorn, keys)
        wait_for(f"{keys} did not show {page}", lambda: f"page shown: {page}" in vorn.said()[mark:])
        wait_for(f"{page}: no {Atspi.Role(role).value_nick} '{name}' shows", lambda: find(vorn.window, role, name))
        if dump:
            print_tree(vorn.window)
        check_names(vorn.window, page)
        check_nothing_shows_hidden(vorn.window, page)
        if check:
            check(vorn.window)


def walk_dialogs(vorn, dump):
    for keys, title, close in DIALOGS:
        press_all(vorn, keys)
        dialog = wait_for(f"the {title} dialog did not show", lambda: vorn.top_level(Atspi.Role.DIALOG, title))
        # Its window may show a moment before what is in it.
        wait_for(f"nothing focusable shows in the {title} dialog", lambda: unnamed_focusable(dialog)[1])
        if dump:
            print_tree(dialog)
        check_names(dialog, f"the {title} dialog")
        window = wait_for(f"no X window of the {title} dialog", lambda: vorn.x_window(title))
        vorn.press(close, window=window)
        wait_for(f"{close} left the {title} dialog open", lambda: not vorn.top_level(Atspi.Role.DIALOG, title))


def require_atspi():
    """The accessibility bus's address; where the bus or the AT-SPI registry
    cannot start here, the script ends as skipped."""
    address = a11y_bus_address()
    if address is None:
        skip("the accessibility bus cannot start in a private D-Bus session (apt-get install at-spi2-core)")
    try:
        pyatspi.Registry.getDesktop(0).get_child_count()
    except GLib.Error as error:
        skip(f"the AT-SPI registry cannot start: {error.message}")
    return address


def print_tree(root):
    for obj, path in walk(root):
        focusable = " (focusable)" if has(obj, Atspi.StateType.FOCUSABLE) else ""
        print("  " * len(path) + describe(obj) + focusable)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("patient")
    parser.add_argument("log")
    parser.add_argument("--dump", action="store_true", help="print the tree of each page and dialog")
    args = parser.parse_args()
    # A time limit's SIGTERM ends VORN too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    require_atspi()
    vorn = Vorn(args.program, args.patient, args.log)
    try:
        vorn.start()
        walk_pages(vorn, args.dump)
        walk_dialogs(vorn, args.dump)
    except (Failed, GLib.Error) as failure:
        print(f"FAILED: {failure}\nVORN said: {vorn.said()}")
        return 1
    finally:
        vorn.end()
    return 0


if __name__ == "__main__":
    sys.exit(main())
