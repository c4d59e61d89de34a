#!/usr/bin/python3
"""Кельвора as a screen reader meets it: through AT-SPI, the way Orca reads a program.

Run on a desktop of its own with the accessibility bus (tests/desktop/with-desktop --atspi):
    tst_screenreader.py PROGRAM

The client switches accessibility on as a screen reader does (org.a11y.Status), starts the
program on the X display, and drives it with keys (xdotool) and AT-SPI actions. It checks that
every control in every window has a name (and the document grid's print cells are check boxes),
that the card's edits read their whole text and Tab tells an edit's focus before its caret, that
a Tab wrap ends on a control, that the print button's menu says it opened, that the focused cell
of the card grid outlives the client's reading, that the focus after a delete names the new
current card, that typing a filter sends no focus event for the grid, and that a fast walk down
the grid ends with the focus on the grid's row; then it prints how long a delete and a filter
take after 5,000 cells were asked for their states, beside the same with nothing asked. Every
process it starts is stopped by its id. Waits are for events, each with a generous overall
limit.
"""

import os
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

LIMIT = 60.0  # seconds: the most any one wait may take on a busy machine

# Roles of what a person operates, or that holds such things: each must have a name.
NEEDS_NAME = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_PAGE_TAB_LIST,
    pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_TOOL_BAR,
    pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
    pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_TABLE_COLUMN_HEADER,
    pyatspi.ROLE_COLUMN_HEADER, pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_FRAME,
    pyatspi.ROLE_WINDOW,
}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def describe(acc):
    try:
        return "%s %r" % (acc.getRoleName(), acc.name)
    except Exception as error:  # a dead object says so
        return "dead object (%s)" % error


class Client:
    """The screen reader's side: the bus, the events as they come, the program."""

    def __init__(self, program):
        self.session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.a11y = None
        self.events = []
        self.process = None
        self.program = program
        self.context = GLib.MainContext.default()
        # Wakes the loop now and then, so that waits check their limits.
        GLib.timeout_add(20, lambda: True)

    # Switched on as a screen reader switches it: through the accessibility bus's status.
    def switch_on(self):
        for name in ("IsEnabled", "ScreenReaderEnabled"):
            self.session.call_sync(
                "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                GLib.Variant("(ssv)", ("org.a11y.Status", name, GLib.Variant("b", True))),
                None, Gio.DBusCallFlags.NONE, -1, None)
        address = self.session.call_sync(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
            GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
        self.a11y = Gio.DBusConnection.new_for_address_sync(
            address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        pyatspi.Registry.registerEventListener(
            self.on_event, "object:state-changed:focused", "object:children-changed:remove",
            "object:text-caret-moved", "window:activate")

    def on_event(self, event):
        entry = {"type": event.type, "detail1": event.detail1, "source": event.source,
                 "role": None, "name": None, "row": -1, "column": -1, "child": None}
        try:
            if event.type.startswith("object:children-changed"):
                entry["child"] = event.any_data.path if event.any_data else None
            entry["role"] = event.source.getRole()
            entry["name"] = event.source.name
            if entry["role"] in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_CHECK_BOX):
                entry["row"], entry["column"] = cell_position(event.source)
        except Exception as error:
            entry["error"] = str(error)
        self.events.append(entry)

    def focus_events(self):
        return [e for e in self.events
                if e["type"] == "object:state-changed:focused" and e["detail1"] == 1]

    def last_focus(self):
        focus = self.focus_events()
        return focus[-1] if focus else None

    def start(self):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        self.process = subprocess.Popen([self.program], env=env)
        self.app = self.wait_for(self.find_app, "the program on the accessibility bus")
        self.frame = self.wait_for(
            lambda: self.top_level(pyatspi.ROLE_FRAME, "Кельвора"), "the main window")
        self.wait_for(lambda: self.frame.getState().contains(pyatspi.STATE_ACTIVE),
                      "the main window active")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                pass
        return None

    def top_level(self, role, name=None):
        """A shown window of the program (the about box, for one, lives on hidden)."""
        for i in range(self.app.childCount):
            window = self.app.getChildAtIndex(i)
            try:
                if (window.getRole() == role and (name is None or window.name == name)
                        and window.getState().contains(pyatspi.STATE_SHOWING)):
                    return window
            except Exception:
                pass
        return None

    # Waiting: the loop runs until the condition holds or the limit passes.
    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def wait_for(self, condition, what, limit=LIMIT):
        deadline = time.monotonic() + limit
        while True:
            self.pump()
            try:
                result = condition()
            except Exception:
                result = None
            if result:
                return result
            if time.monotonic() > deadline:
                raise Failure("waited %d s for %s" % (limit, what))
            self.context.iteration(True)

    # Everything the program sent before it answers this has arrived once it answers.
    def settle(self):
        self.app.name
        self.pump()

    # Input, to whichever window of the program is active: after a box closes the window
    # manager takes a moment to give the main window its focus back.
    def active_window(self):
        for i in range(self.app.childCount):
            window = self.app.getChildAtIndex(i)
            try:
                if window.getState().contains(pyatspi.STATE_ACTIVE):
                    return window
            except Exception:
                pass
        return None

    def keys(self, *keys, delay=20):
        self.wait_for(self.active_window, "a window of the program active")
        subprocess.run(["xdotool", "key", "--delay", str(delay)] + list(keys), check=True)

    def type_text(self, text):
        self.wait_for(self.active_window, "a window of the program active")
        subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)

    # An action without waiting for its answer: actions that open a modal window answer only
    # once it closes.
    def press_later(self, acc, index=0):
        self.a11y.call(acc.app.bus_name if acc.app else None, acc.path, "org.a11y.atspi.Action",
                       "DoAction", GLib.Variant("(i)", (index,)), None,
                       Gio.DBusCallFlags.NONE, -1, None, None)

    def press(self, acc, index=0):
        acc.queryAction().doAction(index)

    def cpu_seconds(self):
        """The program's time on the CPU, all its threads, to the nanosecond (schedstat)."""
        total = 0
        tasks = "/proc/%d/task" % self.process.pid
        for task in os.listdir(tasks):
            try:
                with open("%s/%s/schedstat" % (tasks, task)) as stat:
                    total += int(stat.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        return total / 1e9


def cell_position(cell):
    """A cell's row and column, found as Orca finds them: by the table cell interface where
    Qt's bridge has one (6.5 and later), else by the cell's index in its table."""
    try:
        position = tuple(cell.queryTableCell().position)
    except NotImplementedError:
        index = cell.getIndexInParent()
        table = cell.parent.queryTable()
        return table.getRowAtIndex(index), table.getColumnAtIndex(index)
    # (row, column), or (found, row, column) as newer pyatspi gives it.
    if len(position) == 3:
        return (position[1], position[2]) if position[0] else (-1, -1)
    return position


def find(root, test, descend_tables=False):
    """The first object below root (depth first) that passes the test."""
    stack = [root]
    while stack:
        acc = stack.pop()
        try:
            if test(acc):
                return acc
            if acc.getRole() == pyatspi.ROLE_TABLE and not descend_tables:
                continue
            stack.extend(acc.getChildAtIndex(i) for i in reversed(range(acc.childCount)))
        except Exception:
            continue
    return None


def by(role, name=None):
    return lambda acc: acc.getRole() == role and (name is None or acc.name == name)


def unnamed(root, path=""):
    """Every object below root that needs a name and has none, as 'path: role'."""
    found = []
    try:
        role = root.getRole()
        name = root.name
        here = "%s / %s %r" % (path, root.getRoleName(), name)
        if role in NEEDS_NAME and not name.strip():
            found.append(here)
        children = [root.getChildAtIndex(i) for i in range(root.childCount)]
    except Exception as error:
        return ["%s: %s" % (path, error)]
    # A table's cells are its data; its titles are walked.
    if role == pyatspi.ROLE_TABLE:
        children = [c for c in children if c.getRole() != pyatspi.ROLE_TABLE_CELL]
    for child in children:
        found.extend(unnamed(child, here))
    return found


def grid_of(client):
    return client.wait_for(
        lambda: find(client.frame, by(pyatspi.ROLE_TABLE, "Список граждан")), "the card grid")


def current_row(grid):
    rows = grid.queryTable().getSelectedRows()
    return rows[0] if rows else -1


def focus_grid(client, grid):
    grid.queryComponent().grabFocus()
    client.wait_for(lambda: grid.getState().contains(pyatspi.STATE_FOCUSED), "the grid focused")


def name_at(grid, row, column=0):
    return grid.queryTable().getAccessibleAt(row, column).name


def main():
    program = sys.argv[1]
    client = Client(program)
    client.switch_on()
    problems = []
    try:
        client.start()
        step_names(client, problems)
        step_focused_cell_outlives_reading(client)
        step_delete_moves_focus(client)
        step_filter_sends_no_grid_focus(client)
        step_fast_walk(client)
        step_costs(client)
        step_odd_requests(client)
    except Failure as failure:
        problems.append(str(failure))
    finally:
        client.stop()
    for problem in problems:
        print("FAIL:", problem)
    print("%s: %d problem(s)" % ("FAIL" if problems else "PASS", len(problems)))
    return 1 if problems else 0


def walk(client, window, what, problems):
    missing = unnamed(window, what)
    for path in missing:
        problems.append("unnamed: " + path)
    print("walked %s: %d unnamed" % (what, len(missing)))


def wait_dialog(client, role=None, name=None):
    roles = [role] if role else [pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT]
    return client.wait_for(
        lambda: next((w for r in roles for w in [client.top_level(r, name)] if w), None),
        "a window %s" % (name or ""))


def close_dialog(client, dialog, what, names=("OK", "Отмена", "Cancel", "Закрыть")):
    """Closes a dialog by its button, as a screen reader user would press it."""
    buttons = {}
    stack = [dialog]
    while stack:
        acc = stack.pop()
        if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            buttons.setdefault(acc.name, acc)
        stack.extend(acc.getChildAtIndex(i) for i in range(acc.childCount))
    button = next((buttons[n] for n in names if n in buttons), None)
    check(button, "%s has none of the buttons %s: %s" % (what, names, sorted(buttons)))
    client.press(button)
    wait_gone(client, dialog, what)


def wait_gone(client, window, what):
    def gone():
        try:
            return not window.getState().contains(pyatspi.STATE_SHOWING)
        except Exception:
            return True
    client.wait_for(gone, what + " closed")


def step_names(client, problems):
    # The main window as it starts: no child window open.
    walk(client, client.frame, "main window", problems)
    # The card list, from the tool bar.
    client.press(find(client.frame, by(pyatspi.ROLE_PUSH_BUTTON, "Список граждан")))
    grid = grid_of(client)
    walk(client, client.frame, "main window with the list", problems)
    list_window = find(client.frame, by(pyatspi.ROLE_FRAME, "Картотека"))
    check(list_window, "the list window")
    # Its filter pages, each shown in turn.
    tabs = find(list_window, by(pyatspi.ROLE_PAGE_TAB_LIST, None),)
    for i in range(tabs.childCount):
        tab = tabs.getChildAtIndex(i)
        if tab.getRole() == pyatspi.ROLE_PAGE_TAB:
            client.press(tab)
            client.settle()
            walk(client, list_window, "list, page %r" % tab.name, problems)
    first = find(tabs, by(pyatspi.ROLE_PAGE_TAB))
    client.press(first)

    # A card, opened by Enter on the grid; both pages.
    focus_grid(client, grid)
    name = name_at(grid, current_row(grid))
    client.keys("Return")
    family = name.split(" ")[0]
    card = client.wait_for(
        lambda: find(client.frame, lambda a: a.getRole() == pyatspi.ROLE_FRAME
                     and a.name.startswith(family)), "the card of " + name)
    walk(client, card, "card, first page", problems)
    pages = find(card, by(pyatspi.ROLE_PAGE_TAB, "Документы"))
    check(pages, "the card's page Документы")
    client.press(pages)
    documents = client.wait_for(lambda: find(card, by(pyatspi.ROLE_TABLE, "Документы")),
                                "the document grid")
    walk(client, card, "card, page Документы", problems)
    # The document grid's print cells: named, checkable, with their state.
    table = documents.queryTable()
    print_column = next(c for c in range(table.nColumns)
                        if table.getColumnDescription(c) == "Печатать")
    # (Qt's bridge passes "checked" on but not "checkable": a check box says so by its role.)
    cell = table.getAccessibleAt(0, print_column)
    check(cell.name == "Печатать" and cell.getRole() == pyatspi.ROLE_CHECK_BOX
          and not cell.getState().contains(pyatspi.STATE_CHECKED)
          and cell_position(cell) == (0, print_column),
          "the print cell is %s, checked %s" % (describe(cell),
                                                cell.getState().contains(pyatspi.STATE_CHECKED)))
    # The edits read their label and their whole text, the birth date its date, and the focus
    # is told before the caret when Tab brings it.
    pages = find(card, by(pyatspi.ROLE_PAGE_TAB, "Персональные данные"))
    client.press(pages)
    surname = client.wait_for(lambda: find(card, by(pyatspi.ROLE_TEXT, "Фамилия")),
                              "the surname edit")
    born = find(card, by(pyatspi.ROLE_TEXT, "Дата рождения"))
    for edit in (surname, born):
        text = edit.queryText()
        whole = text.getText(0, -1)
        count = text.characterCount
        line = text.getTextAtOffset(max(count - 1, 0), pyatspi.TEXT_BOUNDARY_LINE_START)[0]
        run = text.getAttributeRun(max(count - 1, 0), False)
        check(whole and line == whole and run[2] == count,
              "%s reads %r, its line %r, its attribute run ends at %d of %d"
              % (describe(edit), whole, line, run[2], count))
    check(family in surname.queryText().getText(0, -1), "the surname edit reads %r"
          % surname.queryText().getText(0, -1))
    surname.queryComponent().grabFocus()
    client.wait_for(lambda: surname.getState().contains(pyatspi.STATE_FOCUSED), "Фамилия focused")
    client.settle()
    before = len(client.events)
    client.keys("Tab")
    client.wait_for(lambda: born.getState().contains(pyatspi.STATE_FOCUSED),
                    "the birth date focused")
    client.settle()
    about_born = [e["type"] for e in client.events[before:] if e["name"] == "Дата рождения"
                  and (e["type"] == "object:text-caret-moved"
                       or (e["type"] == "object:state-changed:focused" and e["detail1"] == 1))]
    check(about_born and about_born[0] == "object:state-changed:focused",
          "Tab to the birth date was told in this order: %s" % about_born)
    print("the card's edits read %r and %r; Tab tells the birth date's focus before its caret"
          % (surname.queryText().getText(0, -1), born.queryText().getText(0, -1)))
    client.keys("ctrl+F4")
    wait_gone(client, card, "the card")

    # Tab from the list's last control, the grid, wraps to its first: the focus ends there, not
    # on the window.
    focus_grid(client, grid)
    client.keys("Tab")
    client.wait_for(lambda: not grid.getState().contains(pyatspi.STATE_FOCUSED), "Tab out")
    client.settle()
    last = client.last_focus()
    check(last["role"] != pyatspi.ROLE_FRAME and last["source"].getState().contains(
        pyatspi.STATE_FOCUSED), "after a Tab wrap the focus names %s" % describe(last["source"]))
    print("a Tab wrap ends on %s" % describe(last["source"]))

    # The about box, from the menu.
    client.press_later(find(client.frame, by(pyatspi.ROLE_MENU_ITEM, "О программе ...")))
    about = wait_dialog(client)
    walk(client, about, "about box", problems)
    close_dialog(client, about, "the about box")

    # The delete box and the find dialog, from the grid's keys.
    focus_grid(client, grid)
    client.keys("ctrl+Delete")
    box = wait_dialog(client)
    walk(client, box, "delete box", problems)
    close_dialog(client, box, "the delete box", ("Cancel", "Отмена"))
    focus_grid(client, grid)
    client.keys("ctrl+f")
    finder = client.wait_for(lambda: client.top_level(pyatspi.ROLE_DIALOG), "the find dialog")
    walk(client, finder, "find dialog", problems)
    close_dialog(client, finder, "the find dialog", ("Закрыть", "Отмена", "Cancel"))

    # The report preview, from the print button's menu.
    # (A push button with a menu: Qt 6.8 says so by its role.)
    button = find(list_window, lambda a: a.name == "Печать" and a.getRole() in (
        pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_PUSH_BUTTON_MENU))
    # Opened from the keyboard, as its user opens it, the menu says so: its first item takes the
    # focus. (A popup menu is no child of its button: the focus is how a client learns of it.)
    personal = find(list_window, by(pyatspi.ROLE_RADIO_BUTTON, "Персональные данные"))
    personal.queryComponent().grabFocus()
    client.wait_for(lambda: personal.getState().contains(pyatspi.STATE_FOCUSED),
                    "the column set switch focused")
    client.keys("Tab")
    client.wait_for(lambda: button.getState().contains(pyatspi.STATE_FOCUSED),
                    "the print button focused")
    client.keys("space")
    opened = client.wait_for(
        lambda: next((e for e in client.focus_events()
                      if e["role"] == pyatspi.ROLE_MENU_ITEM
                      and e["name"] == "Печать картотеки"), None),
        "a focus event for the print menu's first item")
    client.press_later(opened["source"])
    preview = client.wait_for(
        lambda: next((w for w in [client.top_level(pyatspi.ROLE_DIALOG)]
                      if w and w.childCount > 0), None), "the report preview")
    walk(client, preview, "report preview", problems)
    client.keys("Escape")
    wait_gone(client, preview, "the report preview")


def step_focused_cell_outlives_reading(client):
    grid = grid_of(client)
    focus_grid(client, grid)
    row = current_row(grid)
    focused = client.wait_for(
        lambda: next((e for e in reversed(client.focus_events())
                      if e["role"] == pyatspi.ROLE_TABLE_CELL and e["row"] == row), None),
        "a focus event for the current cell")
    cell = focused["source"]
    expected = name_at(grid, row)
    table = grid.queryTable()
    read = 0
    r = 0
    while read < 2000:
        if r != row:
            for c in range(table.nColumns):
                table.getAccessibleAt(r, c).name
                read += 1
        r = (r + 1) % table.nRows
    check(cell.name == expected and cell.getState().contains(pyatspi.STATE_FOCUSED),
          "after 2,000 cells read the focused cell is %s" % describe(cell))
    print("the focused cell %r is whole after 2,000 other cells were read" % cell.name)


def step_delete_moves_focus(client):
    grid = grid_of(client)
    focus_grid(client, grid)
    row = 5
    grid.queryTable().addRowSelection(row)  # makes the row current
    client.wait_for(lambda: current_row(grid) == row, "row %d current" % row)
    following = name_at(grid, row + 1)
    # A cell of the card to be deleted, held as a screen reader holds the cell it read.
    held = grid.queryTable().getAccessibleAt(row, 1)
    held_path = held.path
    before = len(client.events)
    client.keys("ctrl+Delete")
    box = wait_dialog(client)
    client.keys("Return")
    wait_gone(client, box, "the delete box")
    client.wait_for(lambda: name_at(grid, row) == following, "the card deleted")
    client.wait_for(lambda: (client.last_focus() or {}).get("name") == following,
                    "a focus event for %r" % following)
    client.settle()
    last = client.last_focus()
    check(last["role"] == pyatspi.ROLE_TABLE_CELL and last["row"] == row,
          "after the delete the focus names %s" % describe(last["source"]))
    print("after the delete the focus names the card %r, row %d" % (last["name"], row))
    # The held cell went with its card, and the client was told; asked again, it answers
    # nothing, and the program answers on.
    told = [e for e in client.events[before:]
            if e["type"] == "object:children-changed:remove" and e["child"] == held_path]
    check(told, "no event told that the deleted card's cell %s went" % held_path)
    try:
        gone = held.getState().contains(pyatspi.STATE_DEFUNCT) or not held.name
    except Exception:
        gone = True
    check(gone, "the deleted card's cell still answers: %s" % describe(held))
    check(name_at(grid, row) == following, "the program stopped answering")
    print("the deleted card's cell was told gone and answers nothing")


def step_filter_sends_no_grid_focus(client):
    grid = grid_of(client)
    name_edit = find(client.frame, by(pyatspi.ROLE_TEXT, "ФИО"))
    name_edit.queryComponent().grabFocus()
    client.wait_for(lambda: name_edit.getState().contains(pyatspi.STATE_FOCUSED), "ФИО focused")
    client.settle()
    before = len(client.events)
    rows = grid.queryTable().nRows
    client.type_text("иван")
    client.wait_for(lambda: grid.queryTable().nRows != rows, "the filter")
    client.settle()
    focus = [e for e in client.events[before:]
             if e["type"] == "object:state-changed:focused" and e["detail1"] == 1]
    about_grid = [e for e in focus
                  if e["role"] in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TABLE_CELL)]
    check(not about_grid, "typing a filter in ФИО focused %s"
          % ", ".join(describe(e["source"]) for e in about_grid))
    check(name_edit.getState().contains(pyatspi.STATE_FOCUSED), "ФИО lost the focus")
    print("filtering to %d rows sent %d focus events, none for the grid"
          % (grid.queryTable().nRows, len(focus)))
    # The list whole again for what follows.
    client.keys("ctrl+a", "BackSpace")
    client.wait_for(lambda: grid.queryTable().nRows == rows, "the filter cleared")


def step_fast_walk(client):
    grid = grid_of(client)
    focus_grid(client, grid)
    client.keys("ctrl+Home")
    client.wait_for(lambda: current_row(grid) == 0, "the first row")
    client.keys(*(["Down"] * 50), delay=5)
    client.wait_for(lambda: current_row(grid) == 50, "row 50")
    client.wait_for(lambda: (client.last_focus() or {}).get("row") == 50, "the focus on row 50")
    client.settle()
    last = client.last_focus()
    expected = name_at(grid, 50, last["column"])
    check(last["row"] == 50 and last["name"] == expected and "error" not in last,
          "after 50 fast Downs the focus names %s" % describe(last["source"]))
    check(last["source"].getState().contains(pyatspi.STATE_FOCUSED),
          "the last focused cell is not focused: %s" % describe(last["source"]))
    print("after 50 fast Downs the focus names %r on row 50" % last["name"])


def timed(client, grid, action, done, what):
    cpu = client.cpu_seconds()
    start = time.monotonic()
    action()
    client.wait_for(done, what)
    return time.monotonic() - start, client.cpu_seconds() - cpu


def step_costs(client):
    grid = grid_of(client)
    name_edit = find(client.frame, by(pyatspi.ROLE_TEXT, "ФИО"))
    table = grid.queryTable()

    def delete():
        focus_grid(client, grid)
        row = 7
        table.addRowSelection(row)
        client.wait_for(lambda: current_row(grid) == row, "row %d current" % row)
        following = name_at(grid, row + 1)
        client.keys("ctrl+Delete")
        box = wait_dialog(client)
        return timed(client, grid, lambda: client.keys("Return"),
                     lambda: name_at(grid, row) == following, "the delete")

    def filter_by(text):
        name_edit.queryComponent().grabFocus()
        client.wait_for(lambda: name_edit.getState().contains(pyatspi.STATE_FOCUSED),
                        "ФИО focused")
        rows = table.nRows
        took = timed(client, grid, lambda: client.type_text(text), lambda: table.nRows != rows,
                     "the filter")
        client.keys("ctrl+a", "BackSpace")
        client.wait_for(lambda: table.nRows == rows, "the filter cleared")
        return took

    plain_delete = delete()
    plain_filter = filter_by("петров")
    # A reader that asked 5,000 cells for their states, and then listed the table's children.
    asked = 0
    r = 0
    while asked < 5000:
        for c in range(table.nColumns):
            table.getAccessibleAt(r, c).getState()
            asked += 1
        r += 1
    children = [grid.getChildAtIndex(i) for i in range(grid.childCount)]
    check(all(children), "a child of the table is missing")
    asked_delete = delete()
    asked_filter = filter_by("петров")
    print("delete: %.3f s (program CPU %.4f s) with nothing asked, %.3f s (CPU %.4f s) after "
          "5,000 states and the children" % (plain_delete + asked_delete))
    print("filter, typed and applied 500 ms later: %.3f s (CPU %.3f s) with nothing asked, "
          "%.3f s (CPU %.3f s) after 5,000 states and the children"
          % (plain_filter + asked_filter))

    # Row moves, each waited for by its focus event: plain, and answered as Orca asks (the
    # focused cell's name, states and place, its column's title, the row's cells in view).
    def moves(ask):
        focus_grid(client, grid)
        table.addRowSelection(100)
        client.wait_for(lambda: current_row(grid) == 100, "row 100")
        client.settle()
        cpu = client.cpu_seconds()
        start = time.monotonic()
        for row in range(101, 131):
            client.keys("Down")
            event = client.wait_for(
                lambda: next((e for e in reversed(client.focus_events()) if e["row"] == row),
                             None), "the focus on row %d" % row)
            if ask:
                cell = event["source"]
                cell.name
                cell.getState()
                cell_position(cell)
                table.getColumnDescription(event["column"])
                area = grid.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                for c in range(table.nColumns):
                    other = table.getAccessibleAt(row, c)
                    box = other.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    if box.x < area.x + area.width and box.x + box.width > area.x:
                        other.name
                        other.getState()
        return (time.monotonic() - start) / 30, (client.cpu_seconds() - cpu) / 30

    plain_move = moves(False)
    asked_move = moves(True)
    print("row move by Down, per row: %.1f ms (program CPU %.1f ms) with the focus event only, "
          "%.1f ms (CPU %.1f ms) answered as Orca asks"
          % tuple(x * 1000 for x in plain_move + asked_move))


def step_odd_requests(client):
    """Requests out of range, as a stale or careless client makes them: each answers with
    nothing or with an error, and the program answers on."""
    grid = grid_of(client)
    table = grid.queryTable()
    rows, columns = table.nRows, table.nColumns
    requests = [
        ("a cell above the first row", lambda: table.getAccessibleAt(-1, 0)),
        ("a cell past the last row", lambda: table.getAccessibleAt(rows, 0)),
        ("a cell past the last column", lambda: table.getAccessibleAt(0, columns)),
        ("a child past the last", lambda: grid.getChildAtIndex(10 ** 6)),
        ("a column's title past the last", lambda: table.getColumnDescription(columns)),
        ("a row at an index past the children", lambda: table.getRowAtIndex(10 ** 6)),
        ("selected, a row above the first", lambda: table.isSelected(-1, 0)),
        ("extent, a row past the last", lambda: table.getRowExtentAt(rows, 0)),
        ("extent, a column left of the first", lambda: table.getColumnExtentAt(0, -1)),
        ("the header of a row past the last", lambda: table.getRowHeader(rows + 5)),
        ("the place of an index past all", lambda: table.getRowColumnExtentsAtIndex(10 ** 7)),
    ]
    for what, request in requests:
        try:
            answer = request()
        except Exception as error:  # an error is an answer too
            answer = "error: %s" % str(error).split(":")[0]
        check(client.process.poll() is None, "the program died on: %s" % what)
        check(not (isinstance(answer, pyatspi.Accessible) and answer.name),
              "%s answered %s" % (what, describe(answer)))
    check(table.nRows == rows, "the program stopped answering")
    print("%d requests out of range answered nothing; the program answers on" % len(requests))


if __name__ == "__main__":
    sys.exit(main())
