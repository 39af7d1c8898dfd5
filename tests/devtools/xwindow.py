"""Driving the real program's windows under an X server with xdotool, as a
person drives them: clicks, keys, menus and file choosers, each step waiting
on a window title, the screen's pixels or a file rather than on a fixed time.

A check script sets `artefacts` (the folder its screenshots and PDF pages go
to) and reads `failures` at its end."""
import json
import os
import re
import shutil
import struct
import subprocess
import threading
import time
import zlib

failures = []
artefacts = "."


def check(what, ok):
    if not ok:
        failures.append(what)
        print("FAIL: " + what, flush=True)
    return ok


def poll(probe, seconds=90):
    """The first true answer of the probe within the time, else None; the
    program is nudged each second it waits."""
    end = time.monotonic() + max(seconds, 90)
    nudged = time.monotonic()
    while True:
        answer = probe()
        if answer or time.monotonic() > end:
            return answer
        if time.monotonic() > nudged + 1:
            nudge()
            nudged = time.monotonic()
        time.sleep(0.1)


def xdotool(*arguments):
    return subprocess.run(["xdotool"] + [str(a) for a in arguments], capture_output=True, text=True).stdout


def nudge():
    """Sends the program an X event that it ignores: a property change on
    its windows. The framework reads the X connection only when bytes
    arrive on it; a click or key that a round trip of the program's own (a
    timer asking where the pointer is) took into the X library's queue
    waits there, unseen, until the next event comes, and a check that
    clicks once and then only looks at the screen sends none."""
    xdotool("search", "--maxdepth", "1", "--onlyvisible", "--name", "", "set_window", "--role", "nudge", "%@")


def keep_nudging():
    """Nudges the program each second from a thread of its own, for a check
    that waits on the program's output lines rather than through poll; none
    without an X display or xdotool."""
    if not (os.environ.get("DISPLAY") and shutil.which("xdotool")):
        return

    def nudging():
        while True:
            nudge()
            time.sleep(1)

    threading.Thread(target=nudging, daemon=True).start()


def windows(pattern):
    return xdotool("search", "--onlyvisible", "--name", pattern).split()


def geometry(window):
    values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def screenshot():
    """The root window: (bytes per pixel, width, rows of raw pixels, blue first)."""
    # xwd can fail while a menu window is being taken down under it.
    for attempt in range(10):
        data = subprocess.run(["xwd", "-root", "-silent"], capture_output=True).stdout
        if len(data) >= 100:
            break
        time.sleep(0.2)
    header = struct.unpack(">25I", data[:100])
    size, width, height, bpp, stride, ncolours = header[0], header[4], header[5], header[11], header[12], header[19]
    step = bpp // 8
    pixels = data[size + ncolours * 12:]
    return step, width, [pixels[y * stride:y * stride + width * step] for y in range(height)]


def area(shot, box):
    step, _, rows = shot
    x, y, w, h = box
    return b"".join(rows[r][x * step:(x + w) * step] for r in range(y, y + h))


def pixel(x, y):
    step, _, rows = screenshot()
    return rows[y][x * step + 2], rows[y][x * step + 1], rows[y][x * step]


def near(colour, expected, tolerance=2):
    return colour is not None and all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def count_colour(shot, box, test):
    """The pixels of the box whose (red, green, blue) pass the test."""
    step = shot[0]
    pixels = area(shot, box)
    return sum(1 for i in range(0, len(pixels), step) if test(pixels[i + 2], pixels[i + 1], pixels[i]))


def grade_colour(r, g, b):
    """The salmon of the top bar's grade and the firebrick of the grade text."""
    return r > 170 and g < 150 and b < 150


def settled(box, seconds=30):
    """The box's pixels once two looks a moment apart agree, else None."""
    last = [area(screenshot(), box)]

    def same():
        time.sleep(0.2)
        now = area(screenshot(), box)
        agree = now == last[0]
        last[0] = now
        return now if agree else None

    return poll(same, seconds)


def save_png(name):
    """The screen as a PNG in the artefact folder."""
    step, width, rows = screenshot()
    raw = b"".join(b"\0" + bytes(v for i in range(0, width * step, step) for v in (row[i + 2], row[i + 1], row[i]))
                   for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    with open(os.path.join(artefacts, name + ".png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


class Window:
    """A document window found by its title; points are given from its corner."""

    def __init__(self, title, id=None):
        """The window of that title, or of that id when one is given."""
        self.title = title
        found = [id] if id else poll(lambda: windows(title), 90)
        check("the window %r" % title, bool(found))
        self.id = found[0] if found else None
        self.x, self.y, self.w, self.h = geometry(self.id) if found else (0, 0, 1024, 704)
        self.page = (self.x + 20, self.y + 72, self.w - 280, self.h - 80)
        self.panel = (self.x + self.w - 250, self.y + 72, 240, self.h - 80)

    def click(self, dx, dy, changes=None, what=""):
        """Clicks the point; with a box, waits for the box to change and settle."""
        before = settled(changes) if changes else None
        xdotool("mousemove", self.x + dx, self.y + dy, "click", "1")
        if changes:
            ok = poll(lambda: area(screenshot(), changes) != before, 30)
            if not ok:
                # On a loaded machine a click now and then never reaches the
                # program (nothing changed in a minute and a half): once more.
                print("again: the click for " + what, flush=True)
                xdotool("mousemove", self.x + dx, self.y + dy, "click", "1")
                ok = poll(lambda: area(screenshot(), changes) != before, 30)
            check("the click changes the screen: " + what, bool(ok))
            settled(changes)

    def type(self, dx, dy, text, replace=True):
        """Types into the field at the point after clicking it."""
        self.click(dx, dy)
        if replace:
            xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "40", text)
        xdotool("key", "Return")

    def focus(self):
        """Raised and given the keys by a click on an empty stretch of its top
        bar: without a window manager the commands go to the window that last
        had the keys, whichever menu bar is clicked."""
        xdotool("windowraise", self.id)
        xdotool("mousemove", self.x + 340, self.y + 48, "click", "1")
        xdotool("windowfocus", "--sync", self.id)

    def key(self, *keys):
        self.focus()
        xdotool("key", "--clearmodifiers", *keys)


# The rows of the menus as the program builds them: a name per item, "-"
# per separator; "Open Recent" shows only once a file is known.
FILE_MENU = ["New", "Open", "Open Recent", "Reveal", "-", "Import MusicXML", "-", "Save", "Save As", "Export to PDF",
             "-", "Grade Document", "Retake", "Continue", "-", "Update", "Upload", "Resubmit", "-", "Close Window",
             "Quit"]
TEACHER_MENU = ["Reveal Library", "Clear Imported", "Update Course Info", "-", "Toggle Student Role", "-",
                "Documentation"]
ITEM, SEPARATOR, EDGE = 21, 10, 2


def choose(window, title_x, rows, item):
    """Opens the menu whose title is at the x given and clicks the item,
    found by the rows' heights; the menu's height tells whether an
    optional row shows."""
    window.focus()
    for attempt in range(3):
        xdotool("mousemove", window.x + title_x, window.y + 12, "click", "1")
        menu = poll(lambda: windows("^menu$"), 20)
        if menu:
            break
    if not check("the menu of %r opens" % item, bool(menu)):
        return False
    mx, my, mw, mh = geometry(menu[0])
    settled((mx, my, mw, mh))
    shown = list(rows)
    height = lambda r: 2 * EDGE + sum(SEPARATOR if n == "-" else ITEM for n in r)
    if height(shown) != mh and "Open Recent" in shown:
        shown.remove("Open Recent")
    check("the menu's rows are known (%d high)" % mh, height(shown) == mh)
    top = my + EDGE + sum(SEPARATOR if n == "-" else ITEM for n in shown[:shown.index(item)])
    xdotool("mousemove", mx + 40, top + ITEM // 2, "click", "1")
    closed = poll(lambda: not windows("^menu$"), 20)
    if not closed and windows("^menu$") == menu:
        # The same menu still open a minute and a half after the click: the
        # click was lost, and the row is still there to take it again.
        print("again: the menu row " + item, flush=True)
        xdotool("mousemove", mx + 40, top + ITEM // 2, "click", "1")
        closed = poll(lambda: not windows("^menu$"), 20)
    check("the menu closes after %r" % item, closed)
    return True


def answer(window, dx, dy, what, then=lambda: False):
    """Clicks a button of the box laid over the top of the page until the
    box goes or the next sign shows (a click before the box takes the
    mouse is lost)."""
    grey = lambda: near(pixel(window.x + 600, window.y + 90), (118, 118, 118), 8)
    check("the box asking %s shows" % what, poll(grey, 30))
    for attempt in range(5):
        if attempt:
            print("again: the answer " + what, flush=True)
        xdotool("mousemove", window.x + dx, window.y + dy, "click", "1")
        if poll(lambda: not grey() or then(), 10):
            return True
    return check("the box asking %s goes" % what, False)


# The cover laid over the pages: the assignment information a student meets
# when a course assignment opens.
COVER = (235, 250, 250)


def close_cover(window, what="the assignment information"):
    """Waits for the cover over the pages and clicks its OK button, found on
    the cover's middle column under the text (the text's height varies);
    True once the pages show again."""
    covered = lambda: near(pixel(window.x + 600, window.y + 600), COVER)
    if not check("the cover with %s shows" % what, poll(covered, 30)):
        return False
    x = window.x + 393
    for attempt in range(5):
        step, _, rows = screenshot()
        grey = [y for y in range(window.y + 80, window.y + window.h - 8)
                if 90 <= rows[y][x * step + 2] <= 160 and rows[y][x * step + 2] == rows[y][x * step]]
        if grey:
            if attempt:
                print("again: the cover's OK", flush=True)
            xdotool("mousemove", x, (grey[0] + grey[-1]) // 2, "click", "1")
            if poll(lambda: not covered(), 10):
                return True
        else:
            time.sleep(0.5)
    return check("OK takes the cover with %s away" % what, False)


def chooser(title, path):
    """Types the path into the file chooser of that title and presses its
    button at the lower right; typed again while the dialog stays open."""
    found = poll(lambda: windows("^%s$" % title), 60)
    if not check("the %r chooser shows" % title, bool(found)):
        return
    dialog = found[0]
    for attempt in range(3):
        if dialog not in xdotool("search", "--onlyvisible", "--name", ".").split():
            return
        dx, dy, dw, dh = geometry(dialog)
        xdotool("windowfocus", "--sync", dialog)
        xdotool("mousemove", dx + dw // 2, dy + dh - 62, "click", "1")
        xdotool("key", "ctrl+a")
        xdotool("type", "--delay", "20", path)
        xdotool("mousemove", dx + dw - 55, dy + dh - 23, "click", "1")
        if poll(lambda: dialog not in xdotool("search", "--onlyvisible", "--name", ".").split(), 20):
            return


def pdf_pixels(path, name):
    """Page 1 of the PDF as a PPM's pixels through pdftoppm, after pdfinfo
    reads it; the page is kept as a PNG in the artefact folder."""
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
    pages = re.search(r"^Pages:\s+(\d+)", info.stdout, re.M)
    check("pdfinfo reads %s: %s" % (name, info.stderr.strip()), info.returncode == 0 and bool(pages))
    out = os.path.join(artefacts, name)
    made = subprocess.run(["pdftoppm", "-r", "50", "-f", "1", "-l", "1", "-png", path, out], capture_output=True)
    raw = subprocess.run(["pdftoppm", "-r", "50", "-f", "1", "-l", "1", path], capture_output=True)
    check("pdftoppm renders %s" % name, made.returncode == 0 and raw.returncode == 0 and len(raw.stdout) > 1000)
    return raw.stdout


def install(program, resources, folder, server):
    """The program copied into the folder beside its resources, with the
    loopback course server as its deployment's server; the path to run."""
    installed = os.path.join(folder, "program")
    shutil.copytree(resources, os.path.join(installed, "Resources"))
    shutil.copy(program, installed)
    point_at(os.path.join(installed, "Resources"), server)
    return os.path.join(installed, os.path.basename(program))


def point_at(resources, server):
    """The deployment file in the resources folder names this server."""
    shutil.copy(server.ca, os.path.join(resources, "ca.pem"))
    with open(os.path.join(resources, "course-server.json"), "w") as f:
        json.dump({"production": server.origin, "certificateAuthority": "ca.pem"}, f)


def sign_in(w, mail, password):
    """Signs in through the top bar's cloud and its panel's two fields."""
    user, secret, inside = (w.x + 417, w.y + 135), (w.x + 417, w.y + 167), (w.x + 220, w.y + 180)
    shown = None
    for attempt in range(5):
        xdotool("mousemove", w.x + 24, w.y + 47, "click", "1")
        shown = poll(lambda: near(pixel(*user), (255, 255, 255)) and near(pixel(*secret), (255, 255, 255))
                     and not near(pixel(*inside), (255, 255, 255)), 30)
        if shown:
            break
    check("the sign-in panel is shown", shown)
    # A later sign-in finds the last address in its field: typed over.
    xdotool("mousemove", *user, "click", "1")
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "30", mail)
    xdotool("mousemove", *secret, "click", "1")
    xdotool("key", "ctrl+a")
    xdotool("type", "--delay", "30", password)
    xdotool("key", "Return")
    return check("signed in", poll(lambda: near(pixel(*inside), (255, 255, 255))))


def menu_keys(w, *keys):
    """File opened by a click on its title, then the keys walk the menu bar
    and its menus, each waiting for the menus to change."""
    menu_area = (w.x, w.y + 24, 400, 240)
    w.focus()
    for attempt in range(3):
        before = settled(menu_area)
        xdotool("mousemove", w.x + 16, w.y + 12, "click", "1")
        if poll(lambda: area(screenshot(), menu_area) != before, 10) and settled(menu_area):
            break
    for k in keys:
        before = area(screenshot(), menu_area)
        xdotool("key", k)
        poll(lambda: area(screenshot(), menu_area) != before, 2)


def import_chorale(w, chorale):
    """File > Import MusicXML: the chorale typed into the chooser, the import
    panel's Harmonic Analysis and Import."""
    panel_area = (w.x + 60, w.y + 80, 600, 300)
    empty = settled(panel_area)
    choose(w, 16, FILE_MENU, "Import MusicXML")
    chooser("Import MusicXML", chorale)
    check("the import panel shows the file", poll(lambda: area(screenshot(), panel_area) != empty, 30))
    w.click(173, 225, panel_area, "the analysis types")
    xdotool("key", "Down", "Return")
    w.click(383, 308, panel_area, "Import")


def insert_imported(w):
    """The top bar's Score button, the Imported table and a double click on
    its row insert the imported score after the selected object."""
    panel_area = (w.x + 60, w.y + 80, 600, 300)
    w.click(464, 48, panel_area, "the score chooser")
    w.click(383, 111, panel_area, "the table selector")
    xdotool("key", "Up", "Return")
    settled(panel_area)
    xdotool("mousemove", w.x + 266, w.y + 171, "click", "--repeat", "2", "--delay", "80", "1")
