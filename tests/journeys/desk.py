"""What a person has of the program on this desktop: its windows read through the accessibility
tree (AT-SPI), the pointer and keyboard of the X server (xdotool), the tray, screenshots; and what
the machine shows beside it: the desktop proxy keys, the processes, traffic through the local ports.
"""
import os
import signal
import subprocess
import time

import pyatspi

# A journey waits for what a person waits for; these bound the wait, they are not what is tested.
WAIT = 30.0


class JourneyFailed(AssertionError):
    pass


def wait_for(what, check, timeout=WAIT, every=0.2):
    """Calls check() until it returns something true; fails saying what it waited for."""
    end = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = check()
            if value:
                return value
        except (RuntimeError, LookupError, OSError) as error:  # the tree changes under the reader
            last_error = error
        if time.monotonic() > end:
            raise JourneyFailed("waited %.0f s for %s%s" % (timeout, what,
                                                              " (%s)" % last_error if last_error else ""))
        time.sleep(every)


def run(*command, check=True, **kwargs):
    return subprocess.run(command, check=check, capture_output=True, text=True, timeout=60, **kwargs)


# --- The accessibility tree -------------------------------------------------------------------

def _states(node):
    try:
        return node.getState()
    except Exception:  # a node that went away while read
        return None


def showing(node):
    states = _states(node)
    return states is not None and states.contains(pyatspi.STATE_SHOWING) and \
        states.contains(pyatspi.STATE_VISIBLE)


def walk_with_depth(node, only_showing=True, depth=0):
    """(node, depth) for every node under node (node first), children in their order; hidden
    subtrees left out."""
    if node is None or depth > 60:
        return
    if only_showing and depth > 0 and not showing(node):
        return
    yield node, depth
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk_with_depth(child, only_showing, depth + 1)


def walk(node, only_showing=True):
    return (found for found, _ in walk_with_depth(node, only_showing))


def checked(node):
    states = _states(node) if node is not None else None
    return states is not None and states.contains(pyatspi.STATE_CHECKED)


def focused(node):
    states = _states(node) if node is not None else None
    return states is not None and states.contains(pyatspi.STATE_FOCUSED)


def sensitive(node):
    states = _states(node) if node is not None else None
    return states is not None and states.contains(pyatspi.STATE_SENSITIVE)


def role_of(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def name_of(node):
    try:
        return node.name or ""
    except Exception:
        return ""


class Program:
    """The program's end of the tree: its application node, found by its process id."""

    def __init__(self, pid):
        self.pid = pid

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        return None

    def wait_application(self, timeout=60):
        return wait_for("the program in the accessibility tree", self.application, timeout)

    def nodes(self):
        app = self.application()
        if app is None:
            return []
        return list(walk(app))

    def texts(self):
        return [name_of(n) for n in self.nodes() if name_of(n)]

    def find(self, name=None, role=None, contains=None):
        """The first showing node with that name (or containing that text) and role, else None."""
        for node in self.nodes():
            node_name = name_of(node)
            if name is not None and node_name != name:
                continue
            if contains is not None and contains not in node_name:
                continue
            if role is not None and role_of(node) != role:
                continue
            return node
        return None

    def wait(self, name=None, role=None, contains=None, timeout=WAIT):
        what = "%s %r" % (role or "an item", name if name is not None else "…%s…" % contains)
        return wait_for(what + " on screen", lambda: self.find(name, role, contains), timeout)

    def wait_gone(self, name=None, contains=None, timeout=WAIT):
        what = "%r to leave the screen" % (name if name is not None else contains)
        return wait_for(what, lambda: self.find(name, None, contains) is None, timeout)

    def screen_reader_text(self):
        """The window as a screen reader reads it in order: role, name and states, one a line."""
        lines = []
        for node, depth in walk_with_depth(self.application()):
            role = role_of(node)
            name = name_of(node)
            states = _states(node)
            flags = []
            if states is not None:
                flags = [word for state, word in ((pyatspi.STATE_FOCUSED, "focused"),
                                                  (pyatspi.STATE_CHECKED, "checked"),
                                                  (pyatspi.STATE_SELECTED, "selected")) if states.contains(state)]
                if not states.contains(pyatspi.STATE_SENSITIVE):
                    flags.append("unavailable")
            if name or role not in ("filler", "panel", "unknown", "redundant object"):
                lines.append("%s%s%s%s" % ("  " * depth, role, (" “%s”" % name) if name else "",
                                           (" [%s]" % ", ".join(flags)) if flags else ""))
        return "\n".join(lines)


# --- Pointer and keyboard ---------------------------------------------------------------------

def centre(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if w <= 0 or h <= 0:
        raise JourneyFailed("%r has no place on the screen" % name_of(node))
    return x + w // 2, y + h // 2


def click_at(x, y, button=1):
    run("xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button))


def press(node):
    """Presses what the node stands for: its own press action where it has one, else a real click
    of the pointer in its middle (what a person does on a label inside a pressable area)."""
    try:
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        for wanted in ("press", "click", "activate", "toggle"):
            for i, action_name in enumerate(names):
                if action_name.lower() == wanted:
                    action.doAction(i)
                    return
    except NotImplementedError:
        pass
    click_at(*centre(node))


def click(node, button=1):
    """A real pointer click in the node's middle, whatever actions it offers."""
    click_at(*centre(node), button=button)


def key(*names):
    for name in names:
        run("xdotool", "key", "--clearmodifiers", name)
        time.sleep(0.15)


def focus_window(pid):
    """Gives the program's window the keyboard, as a window manager does for the window in front
    (this desktop has none), with the pointer resting on it; nothing is clicked."""
    window = run("xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)).stdout.split()[0]
    run("xdotool", "windowfocus", window)
    run("xdotool", "mousemove", "--window", window, "10", "10")


def type_text(text):
    run("xdotool", "type", "--delay", "40", text)


# --- Screens ----------------------------------------------------------------------------------

class Shots:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        os.makedirs(folder, exist_ok=True)

    def take(self, label):
        self.count += 1
        path = os.path.join(self.folder, "%02d-%s.png" % (self.count, label))
        run("scrot", "--overwrite", path, check=False)
        return path


# --- The machine ------------------------------------------------------------------------------

def gsettings(env, schema, key_name):
    return run("gsettings", "get", schema, key_name, env=env).stdout.strip()


def desktop_proxy(env):
    """GNOME's proxy setting as the desktop reads it: mode and the SOCKS and HTTP addresses."""
    return {
        "mode": gsettings(env, "org.gnome.system.proxy", "mode").strip("'"),
        "socks": (gsettings(env, "org.gnome.system.proxy.socks", "host").strip("'"),
                  int(gsettings(env, "org.gnome.system.proxy.socks", "port"))),
        "http": (gsettings(env, "org.gnome.system.proxy.http", "host").strip("'"),
                 int(gsettings(env, "org.gnome.system.proxy.http", "port"))),
    }


def pids_of(program_path):
    """The processes started as that program file (the data folder's core or companion, links to
    the system's v2ray and privoxy), by the first word of their command line."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                if cmdline.read().split(b"\0")[0] == os.fsencode(program_path):
                    found.append(int(entry))
        except OSError:
            continue
    return found


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def kill9(pid):
    os.kill(pid, signal.SIGKILL)


def fetch(url, socks=None, http=None, timeout=20):
    """The body curl gets for url through the given local proxy (SOCKS5 with remote names, or HTTP)."""
    command = ["curl", "-sS", "--max-time", str(timeout), "--noproxy", ""]
    if socks:
        command += ["--socks5-hostname", "%s:%d" % socks]
    if http:
        command += ["--proxy", "http://%s:%d" % http]
    command.append(url)
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout + 10,
                            env={k: v for k, v in os.environ.items() if "proxy" not in k.lower()})
    return result.returncode, result.stdout
