#!/usr/bin/python3
"""Opens VORN's Load dialog and closes it again over AT-SPI, where there is
no keyboard or pointer to press Ctrl+O with (weston's headless back end).

Started by wayland-start.sh inside a private D-Bus session. It starts VORN on
a patient file, chooses File > Load through the menu item's action, lets the
dialog's file name box draw its cursor for a while, and closes the dialog with
its Cancel button's action. VORN must live through it.

Exit codes: 0 all is well, 1 a check failed, 77 AT-SPI cannot run here.
"""

import argparse
import os
import signal
import sys
import time

import atspi_walk
from atspi_walk import Failed, children, every_object, find, has, require_atspi

from gi.repository import Atspi, Gio, GLib

TITLE = "Load a file"


def start_vorn(program, patient, log):
    """VORN on Wayland as the script was started, its log after the first start's."""
    return atspi_walk.Vorn(program, patient, log, platform=os.environ.get("QT_QPA_PLATFORM"), log_mode="ab")


def press_without_waiting(bus, obj):
    """OBJ's first action (Press), asked for with no wait for the answer: Qt
    answers only once the action has run, and Load runs its modal dialog."""
    bus.call(obj.app.bus_name, obj.path, "org.a11y.atspi.Action", "DoAction", GLib.Variant("(i)", (0,)), None,
             Gio.DBusCallFlags.NONE, -1, None, None)
    bus.flush_sync(None)


def file_name_box(dialog):
    box = find(dialog, Atspi.Role.TEXT, "File name:")
    return box if box and has(box, Atspi.StateType.EDITABLE) else None


def open_and_close(vorn, bus):
    app = vorn.app = vorn.wait_for("VORN did not show on the accessibility bus", vorn.application, 30)
    frame = vorn.wait_for("no main window on the accessibility bus",
                          lambda: next((w for w in children(app) if w.get_role() == Atspi.Role.FRAME), None), 30)
    load = vorn.wait_for("no menu item Load", lambda: next(
        (obj for obj, _ in every_object(frame) if obj.get_role() == Atspi.Role.MENU_ITEM and obj.get_name() == "Load"),
        None))
    press_without_waiting(bus, load)
    dialog = vorn.wait_for(f"File > Load showed no dialog '{TITLE}'", lambda: vorn.top_level(Atspi.Role.DIALOG, TITLE))
    # Its file name box draws its cursor whether or not the window is active
    # (with no seat, weston makes no window active).
    vorn.wait_for(f"the dialog '{TITLE}' shows no file name box to type in", lambda: file_name_box(dialog))
    print(f"the dialog '{TITLE}' shows, with its file name box")
    # Long enough for the cursor to blink on and off a few times.
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        vorn.check_running()
        time.sleep(0.05)
    cancel = vorn.wait_for("the dialog has no Cancel button", lambda: find(dialog, Atspi.Role.PUSH_BUTTON, "Cancel"))
    Atspi.Action.do_action(cancel, 0)
    vorn.wait_for(f"Cancel left the dialog '{TITLE}' open", lambda: not vorn.top_level(Atspi.Role.DIALOG, TITLE))
    # And through the main window's paint that follows.
    time.sleep(0.5)
    vorn.check_running()
    print(f"Cancel closed the dialog '{TITLE}'")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("patient")
    parser.add_argument("log")
    args = parser.parse_args()
    # A time limit's SIGTERM ends VORN too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    address = require_atspi()
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None,
        None)
    vorn = start_vorn(args.program, args.patient, args.log)
    try:
        open_and_close(vorn, bus)
    except (Failed, GLib.Error) as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        vorn.end()
    return 0


if __name__ == "__main__":
    sys.exit(main())
