#!/usr/bin/python3
"""Drives the running window program through the accessibility bus (AT-SPI), as a screen
reader would: finds controls by their accessible names, presses buttons through their
press action and reads the rows of the lists.

  window_atspi.py wait-ready             the window is up and button 1 can be pressed
  window_atspi.py press NAME             presses the button whose accessible name is NAME
  window_atspi.py open NAME              presses a button that opens a modal dialog: the
                                         press answers only when the dialog closes, so the
                                         driver does not wait for that answer
  window_atspi.py wait-running           a run's progress shows in the status strip
  window_atspi.py wait-last-run JOB      the job list shows a last-run time for JOB
  window_atspi.py wait-idle              no run goes on: the log-list command can be used
  window_atspi.py set-text NAME TEXT     replaces the text of the edit box named NAME, as a
                                         screen reader's edit command does
  window_atspi.py wait-job JOB           the job list shows a row for JOB
  window_atspi.py log-rows               prints the rows the log list shows, one a line,
                                         cells separated by TAB
  window_atspi.py geometry [TITLE]       prints the place on the screen of the main window
                                         (or of the program's window of that title) as
                                         WIDTHxHEIGHT+X+Y
  window_atspi.py select-row JOB         selects the job list's row of JOB
  window_atspi.py row-place JOB          prints the screen position X Y of the middle of
                                         JOB's name in the job list (for a real click)
  window_atspi.py choose-file PATH       types PATH into the showing file dialog's file
                                         name box and presses its accept button
  window_atspi.py answer PREFIX          waits for a message box whose button name starts
                                         with PREFIX, prints the box's text and presses it
  window_atspi.py wait-showing NAME      a control named NAME shows (a menu's item, say)
  window_atspi.py wait-tip JOB TEXT      the job list's row of JOB describes itself as TEXT
                                         (its tool tip, as a screen reader reads it)
  window_atspi.py tool-tip               prints the text of the program's tool tip that shows
                                         (the pointer rests on a control or the tray icon)
  window_atspi.py stop-run NAME          presses the button NAME that stops the run under way,
                                         waits for the run's end (the log-list button enabled)
                                         and prints the seconds from the press to that end
  window_atspi.py dump                   prints the accessible tree (for debugging)

Every wait gives up after TESSIVAR_ATSPI_TIMEOUT seconds (default 20) with exit status 1.
The program is found by its name on the bus, "quillmere".
"""

import os
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

APP_NAME = "quillmere"
RUN_ALL = "備份所有的專案"
LOG_PANE = "顯示 / 關閉備份日誌"
LOG_FIRST_CAPTION = "備份專案名稱"
JOB_FIRST_CAPTION = "專案名稱"
JOB_LAST_RUN_CAPTION = "最後備份時間"
# The accept button of a file dialog, in the program's language or Qt's own.
ACCEPT_PREFIXES = ("開啟", "打開", "儲存", "Open", "Save")
TIMEOUT = float(os.environ.get("TESSIVAR_ATSPI_TIMEOUT", "20"))


def fail(message):
    print(f"window_atspi: {message}", file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe):
    """Calls probe until it returns something true; that value, or exit 1 at the time-out."""
    deadline = time.monotonic() + TIMEOUT
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # a bus call into a window that is changing
            last_error = error
        time.sleep(0.1)
    fail(f"gave up after {TIMEOUT:.0f} s waiting for {what}"
         + (f" (last error: {last_error})" if last_error else ""))


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == APP_NAME:
            return app
    return None


def descendants(node):
    """Every node under node, depth first."""
    stack = [node]
    while stack:
        current = stack.pop()
        yield current
        for index in range(current.childCount - 1, -1, -1):
            child = current.getChildAtIndex(index)
            if child is not None:
                stack.append(child)


def find_named(app, name):
    """The control of that name that shows, else one that does not (a dialog keeps hidden
    buttons of the same name in its other mode)."""
    hidden = None
    for node in descendants(app):
        if node.name == name:
            if has_state(node, pyatspi.STATE_SHOWING):
                return node
            hidden = hidden or node
    return hidden


def has_state(node, state):
    return node.getState().contains(state)


def enabled(node):
    return has_state(node, pyatspi.STATE_ENABLED) and has_state(node, pyatspi.STATE_SENSITIVE)


def button(name):
    app = application()
    return find_named(app, name) if app else None


def press(name, opens_dialog=False):
    node = wait_for(f"a button named {name!r}", lambda: button(name))
    wait_for(f"{name!r} to be enabled", lambda: enabled(node))
    action = node.queryAction()
    names = [action.getName(index) for index in range(action.nActions)]
    # A checkable tool button offers "Toggle" instead of "Press".
    wanted = next((n for n in ("Press", "Toggle") if n in names), None)
    if wanted is None:
        fail(f"{name!r} has no press action, only {names}")
    if opens_dialog:
        # The program answers once the dialog's own event loop ends; a short time-out
        # lets the driver go on while the dialog is open.
        Atspi.set_timeout(1000, 15000)
        try:
            action.doAction(names.index(wanted))
        except GLib.GError as error:
            if "reply" not in str(error):
                raise
        return
    if not action.doAction(names.index(wanted)):
        fail(f"the press action of {name!r} was refused")


def edit_box(name):
    """The editable text control with that accessible name (a list's column may share it)."""
    app = application()
    if app is None:
        return None
    for node in descendants(app):
        if node.name != name or not has_state(node, pyatspi.STATE_SHOWING):
            continue
        try:
            node.queryEditableText()
        except NotImplementedError:
            continue
        return node
    return None


def set_text(name, text):
    node = wait_for(f"an edit box named {name!r}", lambda: edit_box(name))
    wait_for(f"{name!r} to be enabled", lambda: enabled(node))
    if not node.queryEditableText().setTextContents(text):
        fail(f"the text of {name!r} could not be set")
    wait_for(f"{name!r} to show {text!r}", lambda: node.queryText().getText(0, -1) == text)


def progress():
    """The status strip's progress bar while it shows a run's progress, as a percentage."""
    app = application()
    if app is None:
        return None
    for node in descendants(app):
        if node.getRole() == pyatspi.ROLE_PROGRESS_BAR:
            value = node.queryValue()
            span = value.maximumValue - value.minimumValue
            if value.currentValue > value.minimumValue and span > 0:
                return 100 * (value.currentValue - value.minimumValue) / span
    return None


def table_rows(table):
    grid = table.queryTable()
    rows = []
    for row in range(grid.nRows):
        cells = []
        for column in range(grid.nColumns):
            cell = grid.getAccessibleAt(row, column)
            cells.append(cell.name if cell is not None else "")
        rows.append(cells)
    return rows


def showing_table(first_caption):
    """The list that shows and whose first column has that caption."""
    app = application()
    if app is None:
        return None
    for node in descendants(app):
        if not has_state(node, pyatspi.STATE_SHOWING):
            continue
        try:
            grid = node.queryTable()
        except NotImplementedError:
            continue
        header = grid.getColumnHeader(0) if grid.nColumns > 0 else None
        if header is not None and header.name == first_caption:
            return node
    return None


def last_run(job):
    """The job list's last-run cell of the job, when it is not empty."""
    table = showing_table(JOB_FIRST_CAPTION)
    if table is None:
        return None
    grid = table.queryTable()
    captions = [grid.getColumnHeader(column).name for column in range(grid.nColumns)]
    column = captions.index(JOB_LAST_RUN_CAPTION)
    for row in range(grid.nRows):
        if grid.getAccessibleAt(row, 0).name == job:
            return grid.getAccessibleAt(row, column).name or None
    return None


def job_description(job):
    """The accessible description (the tool tip) of the job's name cell."""
    table = showing_table(JOB_FIRST_CAPTION)
    if table is None:
        return None
    grid = table.queryTable()
    for row in range(grid.nRows):
        cell = grid.getAccessibleAt(row, 0)
        if cell.name == job:
            return cell.description
    return None


def job_row(job):
    table = showing_table(JOB_FIRST_CAPTION)
    if table is None:
        return False
    grid = table.queryTable()
    return any(grid.getAccessibleAt(row, 0).name == job for row in range(grid.nRows))


def select_row(job):
    table = wait_for("the job list", lambda: showing_table(JOB_FIRST_CAPTION))
    grid = table.queryTable()
    row = wait_for(f"a row for {job!r}", lambda: next(
        (r + 1 for r in range(grid.nRows) if grid.getAccessibleAt(r, 0).name == job), None)) - 1
    if not grid.addRowSelection(row):
        fail(f"the row of {job!r} could not be selected")
    wait_for(f"the row of {job!r} to be selected", lambda: grid.isRowSelected(row))


def select_table_row(first_caption, index):
    """Selects the row (0-based) of the showing list whose first column has that caption,
    once the list has that many rows; prints the rows as they read."""
    table = wait_for(f"a list headed {first_caption!r}", lambda: showing_table(first_caption))
    grid = table.queryTable()
    wait_for(f"row {index} in the list headed {first_caption!r}", lambda: grid.nRows > index)
    if not grid.addRowSelection(index):
        fail(f"row {index} of the list headed {first_caption!r} could not be selected")
    wait_for(f"row {index} to be selected", lambda: grid.isRowSelected(index))
    for cells in table_rows(table):
        print("\t".join(cells))


def row_place(job):
    table = wait_for("the job list", lambda: showing_table(JOB_FIRST_CAPTION))
    grid = table.queryTable()
    cell = wait_for(f"a row for {job!r}", lambda: next(
        (grid.getAccessibleAt(r, 0) for r in range(grid.nRows)
         if grid.getAccessibleAt(r, 0).name == job), None))
    box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print(f"{box.x + box.width // 2} {box.y + box.height // 2}")


def file_dialog():
    """The showing file dialog: (its file name box, its accept button)."""
    app = application()
    if app is None:
        return None
    for node in descendants(app):
        if node.getRole() not in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER):
            continue
        if not has_state(node, pyatspi.STATE_SHOWING):
            continue
        edits, accept = [], None
        for child in descendants(node):
            if not has_state(child, pyatspi.STATE_SHOWING):
                continue
            role = child.getRole()
            if role == pyatspi.ROLE_PUSH_BUTTON and child.name.startswith(ACCEPT_PREFIXES):
                accept = child
            elif role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and has_state(
                    child, pyatspi.STATE_EDITABLE):
                edits.append(child)
        if edits and accept is not None:
            # The file name box is the last edit box; the folder's box comes before it.
            return edits[-1], accept
    return None


def choose_file(path):
    edit, accept = wait_for("a file dialog", file_dialog)
    if not edit.queryEditableText().setTextContents(path):
        fail("the file name could not be typed")
    wait_for("the file name to show", lambda: edit.queryText().getText(0, -1) == path)
    wait_for("the accept button to be enabled", lambda: enabled(accept))
    action = accept.queryAction()
    names = [action.getName(index) for index in range(action.nActions)]
    action.doAction(names.index("Press"))
    wait_for("the file dialog to close", lambda: gone(accept))


def message_box(prefix):
    """A showing dialog or alert with a button whose name starts with prefix: (box, button)."""
    app = application()
    if app is None:
        return None
    for node in descendants(app):
        if node.getRole() not in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT):
            continue
        if not has_state(node, pyatspi.STATE_SHOWING):
            continue
        for child in descendants(node):
            if child.getRole() == pyatspi.ROLE_PUSH_BUTTON and child.name.startswith(prefix):
                return node, child
    return None


def answer(prefix):
    box, choice = wait_for(f"a message box with a {prefix!r} button", lambda: message_box(prefix))
    for node in descendants(box):
        if node.getRole() == pyatspi.ROLE_LABEL and node.name:
            print(node.name)
    action = choice.queryAction()
    names = [action.getName(index) for index in range(action.nActions)]
    if "Press" not in names:
        fail(f"{choice.name!r} has no press action, only {names}")
    action.doAction(names.index("Press"))
    wait_for("the message box to close", lambda: gone(box))


def gone(node):
    """True once the node no longer shows, or no longer exists."""
    try:
        return not has_state(node, pyatspi.STATE_SHOWING)
    except Exception:
        return True


def tool_tip():
    """The text of a tool tip of the program that shows."""
    app = application()
    if app is None:
        return None
    for index in range(app.childCount):
        node = app.getChildAtIndex(index)
        if node is not None and node.getRole() == pyatspi.ROLE_TOOL_TIP and has_state(
                node, pyatspi.STATE_SHOWING):
            return node.name or None
    return None


def stop_run(name):
    """Presses the stop button and times the way to the run's end, looking often."""
    log_pane = wait_for("the log-list button", lambda: button(LOG_PANE))
    if enabled(log_pane):
        fail("no run is under way")
    press(name)
    pressed = time.monotonic()
    deadline = pressed + TIMEOUT
    while not enabled(log_pane):
        if time.monotonic() > deadline:
            fail(f"the run had not ended {TIMEOUT:.0f} s after {name!r} was pressed")
        time.sleep(0.02)
    print(f"{time.monotonic() - pressed:.3f}")


def dump():
    app = wait_for("the program on the accessibility bus", application)
    for node in descendants(app):
        depth = 0
        parent = node.parent
        while parent is not None and parent != app and depth < 40:
            depth += 1
            parent = parent.parent
        states = [pyatspi.stateToString(s) for s in node.getState().getStates()]
        print(f"{'  ' * depth}{node.getRoleName()} {node.name!r} {' '.join(states)}")


def main():
    if len(sys.argv) < 2:
        fail("usage: window_atspi.py wait-ready | press NAME | wait-running"
             " | open NAME | wait-last-run JOB | wait-idle | set-text NAME TEXT"
             " | wait-job JOB | log-rows | geometry | select-row JOB | answer PREFIX"
             " | wait-showing NAME | row-place JOB | choose-file PATH | tool-tip"
             " | stop-run NAME | dump")
    command = sys.argv[1]
    if command == "wait-ready":
        node = wait_for("the run-all button", lambda: button(RUN_ALL))
        wait_for("the run-all button to be enabled", lambda: enabled(node))
    elif command == "press" and len(sys.argv) == 3:
        press(sys.argv[2])
    elif command == "open" and len(sys.argv) == 3:
        press(sys.argv[2], opens_dialog=True)
    elif command == "wait-running":
        print(f"{wait_for('the progress bar to move', progress):.0f} %")
    elif command == "wait-last-run" and len(sys.argv) == 3:
        print(wait_for(f"a last-run time of {sys.argv[2]!r}", lambda: last_run(sys.argv[2])))
    elif command == "wait-idle":
        node = wait_for("the log-list button", lambda: button(LOG_PANE))
        wait_for("the end of the run (the log-list button enabled)", lambda: enabled(node))
    elif command == "set-text" and len(sys.argv) == 4:
        set_text(sys.argv[2], sys.argv[3])
    elif command == "wait-job" and len(sys.argv) == 3:
        wait_for(f"a row for {sys.argv[2]!r} in the job list", lambda: job_row(sys.argv[2]))
    elif command == "log-rows":
        table = wait_for("the log list to show", lambda: showing_table(LOG_FIRST_CAPTION))
        for row in table_rows(table):
            print("\t".join(row))
    elif command == "geometry" and len(sys.argv) <= 3:
        app = wait_for("the program on the accessibility bus", application)
        if len(sys.argv) == 3:
            frame = wait_for(f"a window titled {sys.argv[2]!r}", lambda: next(
                (app.getChildAtIndex(i) for i in range(app.childCount)
                 if app.getChildAtIndex(i).name == sys.argv[2]), None))
        else:
            frame = wait_for("the main window", lambda: app.getChildAtIndex(0))
        box = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(f"{box.width}x{box.height}+{box.x}+{box.y}")
    elif command == "select-row" and len(sys.argv) == 3:
        select_row(sys.argv[2])
    elif command == "select-table-row" and len(sys.argv) == 4:
        select_table_row(sys.argv[2], int(sys.argv[3]))
    elif command == "row-place" and len(sys.argv) == 3:
        row_place(sys.argv[2])
    elif command == "choose-file" and len(sys.argv) == 3:
        choose_file(sys.argv[2])
    elif command == "answer" and len(sys.argv) == 3:
        answer(sys.argv[2])
    elif command == "wait-showing" and len(sys.argv) == 3:
        wait_for(f"{sys.argv[2]!r} to show", lambda: (lambda node: node is not None and has_state(
            node, pyatspi.STATE_SHOWING))(button(sys.argv[2])))
    elif command == "wait-tip" and len(sys.argv) == 4:
        wait_for(f"the row of {sys.argv[2]!r} to read {sys.argv[3]!r}",
                 lambda: job_description(sys.argv[2]) == sys.argv[3])
    elif command == "tool-tip":
        print(wait_for("a tool tip of the program", tool_tip))
    elif command == "stop-run" and len(sys.argv) == 3:
        stop_run(sys.argv[2])
    elif command == "dump":
        dump()
    else:
        fail(f"unknown command {command!r}")


if __name__ == "__main__":
    main()
