"""Journeys through the installed program, as a person (and a screen reader) takes them.

Each journey starts `tarvix` the way a user does (a HOME of its own, no test switches besides the
service's address), reads the window only through the accessibility tree, presses what a person
presses, and checks what the machine shows: the desktop proxy keys, traffic through both local
ports, the processes left. Screenshots and the program's log stay in the journey's folder.

    journeys.py --out DIR --service URL --node FILE [--program PATH] JOURNEY
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import desk
from desk import JourneyFailed

# The connect button as the window names it: the text it shows, or what a press does.
CONNECT_NAMES = ("点击连接", "连接")
DISCONNECT_NAMES = ("已连接", "断开连接")
CORE_EXITED = "代理核心意外退出"
MODES = {"smart": "智能代理", "global": "全局代理", "manual": "手动代理"}


def check(condition, what):
    if not condition:
        raise JourneyFailed(what)


class World:
    """The program as installed, a HOME of its own, the desktop's proxy keys in that HOME (GNOME's
    keyfile backend), and the reference service and demo node it is pointed at."""

    def __init__(self, args):
        self.out = args.out
        self.service = args.service.rstrip("/")
        self.program = args.program
        self.node = {}
        with open(args.node) as node_file:
            for line in node_file:
                key, _, value = line.strip().partition("=")
                self.node[key] = value
        self.home = tempfile.mkdtemp(prefix="journey-home-")
        # Named for the runner, which stops what is left should the journey be cut short.
        with open(os.path.join(self.out, "home"), "w") as named:
            named.write(self.home)
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("TARVIX_", "XDG_")) and "proxy" not in k.lower()}
        self.env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": runtime,
            "GSETTINGS_BACKEND": "keyfile",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            # The node's certificate comes from the demo's own CA, next to the system's.
            "SSL_CERT_FILE": self.node["trust_bundle"],
        })
        self.data_dir = os.path.join(self.home, ".local/share/com.tarvix.macos10921")
        self.core = os.path.join(self.data_dir, "tarvixlf")
        self.companion = os.path.join(self.data_dir, "tarvixhttp")
        self.shots = desk.Shots(os.path.join(self.out, "screens"))
        self.process = None
        self.log = None
        self.ui = None

    # --- the program ---

    def start(self):
        self.log = open(os.path.join(self.out, "tarvix.log"), "ab")
        self.process = subprocess.Popen([self.program, "--api-root", self.service], env=self.env,
                                        stdout=self.log, stderr=subprocess.STDOUT, cwd=self.home)
        with open(os.path.join(self.out, "pid"), "w") as named:
            named.write(str(self.process.pid))
        self.ui = desk.Program(self.process.pid)
        self.ui.wait_application(timeout=90)
        return self.ui

    def running(self):
        return self.process is not None and self.process.poll() is None

    def log_text(self):
        with open(os.path.join(self.out, "tarvix.log"), "rb") as log:
            return log.read().decode("utf-8", "replace")

    def shot(self, label):
        self.shots.take(label)

    def proxy(self):
        return desk.desktop_proxy(self.env)

    def leftovers(self):
        return [pid for path in (self.core, self.companion) for pid in desk.pids_of(path) if desk.alive(pid)]

    def origin(self):
        return "http://127.0.0.1:%s/" % self.node["origin_port"]

    def node_requests(self):
        """How often the demo node was asked for the origin (its log, which only grows)."""
        try:
            with open(self.node["log"]) as log:
                return log.read().count("requested connection to 127.0.0.1:%s" % self.node["origin_port"])
        except OSError:
            return 0

    def close(self):
        if self.running():
            self.process.kill()
            self.process.wait(timeout=30)
        for pid in self.leftovers():
            desk.kill9(pid)
        if self.log:
            self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)


# --- What a person does, step by step -----------------------------------------------------------

def through_guide(w):
    """First start: the guide's pages up to "立即体验", then the node home."""
    ui = w.ui
    ui.wait("下一页", timeout=60)
    w.shot("guide")
    for _ in range(5):
        start = ui.find("立即体验")
        if start is not None:
            break
        desk.press(ui.find("下一页"))
        time.sleep(0.5)
    desk.press(ui.wait("立即体验"))
    ui.wait(role="page tab", name="节点")
    wait_status(w, "未连接")
    w.shot("home")
    time.sleep(1)  # a person takes in the screen before choosing


def wait_status(w, text, timeout=desk.WAIT):
    return w.ui.wait(role="label", name=text, timeout=timeout)


def connect_button(w, names):
    return desk.wait_for("the connect button named one of %s" % (names,),
                         lambda: next((n for n in (w.ui.find(name, role="push button") for name in names) if n is not None), None))


def choose_first_node(w):
    """Chooses the first node of the list (while disconnected, that only chooses it)."""
    row = desk.wait_for("a node in the list", lambda: next(
        (n for n in w.ui.nodes() if desk.role_of(n) == "list item" and desk.name_of(n)), None))
    desk.press(row)
    return desk.name_of(row)


def connect(w):
    # The first choice of a node may meet the start's own check, which connects by itself where
    # "启动时自动连接" is on (as it is at first): then the button says so already.
    button = connect_button(w, CONNECT_NAMES + DISCONNECT_NAMES)
    if desk.name_of(button) in CONNECT_NAMES:
        desk.press(button)
    wait_status(w, "已连接", timeout=60)
    connect_button(w, DISCONNECT_NAMES)


def disconnect(w):
    desk.press(connect_button(w, DISCONNECT_NAMES))
    wait_status(w, "未连接", timeout=60)
    connect_button(w, CONNECT_NAMES)


def choose_mode(w, mode):
    """Connection settings → the mode's row; while connected the choice takes the user back to the
    node home (which restarts the connection), otherwise "返回" does."""
    desk.press(w.ui.wait("连接设置", role="push button"))
    name = MODES[mode]
    desk.press(w.ui.wait(name, role="radio button"))
    back_from_mode(w, mode, lambda: desk.press(w.ui.wait("返回")))


def back_from_mode(w, mode, back):
    name = MODES[mode]
    w.shot("mode-" + mode)
    try:
        w.ui.wait_gone(name, timeout=5)
    except JourneyFailed:
        desk.wait_for("%s chosen" % name, lambda: desk.checked(w.ui.find(name, role="radio button")))
        back()
        w.ui.wait_gone(name)
    w.ui.wait(role="page tab", name="节点")


def http_port(w):
    """The companion's port, as its configuration in the data folder says."""
    with open(os.path.join(w.data_dir, "privoxy.config")) as config:
        for line in config:
            words = line.split()
            if len(words) == 2 and words[0] == "listen-address":
                host, _, port = words[1].rpartition(":")
                return host, int(port)
    raise JourneyFailed("the companion's configuration names no address")


def local_ports(w):
    """The SOCKS port as the desktop proxy keys name it while connected in smart or global, and
    the companion's HTTP port."""
    proxy = w.proxy()
    check(proxy["mode"] == "manual", "the desktop proxy is %r while connected" % proxy)
    check(proxy["socks"][0] == "127.0.0.1", "the desktop proxy does not point at this machine: %r" % proxy)
    return proxy["socks"], http_port(w)


def traffic_through(w, socks, http, through_node):
    """Both local ports carry a request to the origin; through_node: the node saw each of them."""
    before = w.node_requests()
    for kind, port in (("socks", socks), ("http", http)):
        status, body = desk.fetch(w.origin(), **{kind: port})
        check(status == 0 and body == "hello-origin",
              "no answer through the %s port %s: curl %d, %r" % (kind, port, status, body[:80]))
    if through_node:
        desk.wait_for("the node to have carried both requests", lambda: w.node_requests() >= before + 2,
                      timeout=10)


def nothing_left(w):
    desk.wait_for("the core and the companion to be gone", lambda: not w.leftovers(), timeout=20)
    desk.wait_for("the desktop proxy to be handed back", lambda: w.proxy()["mode"] == "none", timeout=20)


def tray_quit(w):
    """The tray's menu → "退出"; the program ends and leaves nothing running."""
    panel = desk.run("xdotool", "search", "--classname", "^panel$", "getwindowgeometry", "--shell", "%1").stdout
    geometry = dict(line.split("=", 1) for line in panel.split() if "=" in line)
    x = int(geometry["X"]) + int(geometry["WIDTH"]) // 2
    y = int(geometry["Y"]) + int(geometry["HEIGHT"]) // 2
    desk.click_at(x, y, button=3)
    # The tray's menu is a pop-up window, which Qt leaves out of the application's tree: it is read
    # on the screen and worked with the keys, from the last entry ("退出") up.
    time.sleep(1)
    w.shot("tray-menu")
    desk.key("Up", "Return")
    desk.wait_for("the program to end", lambda: not w.running(), timeout=30)
    check(w.process.returncode == 0, "the program ended with %s" % w.process.returncode)


# --- Journeys -----------------------------------------------------------------------------------

def journey_chooser(w):
    """The file chooser opens from the installed program and closes again (我的 → 问题反馈 → 添加图片)."""
    w.start()
    through_guide(w)
    desk.press(open_feedback(w))
    cancel = desk.wait_for("the file chooser", lambda: w.ui.find(role="push button", name="Cancel") or
                           w.ui.find(role="push button", name="取消"))
    w.shot("chooser")
    check(w.running(), "the program ended with the chooser open")
    print("chooser as a screen reader reads it:\n" + w.ui.screen_reader_text())
    # The chooser's own buttons take a real click (their press action does not close it).
    name = cancel.name
    desk.click(cancel)
    desk.wait_for("the chooser to close", lambda: w.ui.find(name=name, role="push button") is None)
    check(w.running(), "the program ended when the chooser closed")
    for warning in ("Failed to load non-native FileDialog", "is not installed"):
        check(warning not in w.log_text(), "the log says %r" % warning)


def open_feedback(w):
    desk.press(w.ui.wait(role="page tab", name="我的"))
    desk.press(desk.wait_for("the 问题反馈 row", lambda: w.ui.find(role="push button", contains="问题反馈")))
    return w.ui.wait("添加图片")


def journey_feedback_picture(w):
    """Feedback with a picture chosen in the real file chooser: the picture is uploaded, shown and
    sent with the feedback, which the window confirms."""
    w.start()
    through_guide(w)
    shutil.copy(w.shots.take("picture-to-send"), os.path.join(w.home, "problem.png"))
    add = open_feedback(w)
    time.sleep(1)  # the page slides in; a person waits for it to stand still
    desk.click(w.ui.wait(role="combo box", contains="问题类型"))
    option = desk.wait_for("the feedback types", lambda: next(
        (n for n in w.ui.nodes() if desk.role_of(n) in ("list item", "menu item") and desk.name_of(n)
         and "请选择" not in desk.name_of(n)), None))
    desk.click(option)
    desk.click(w.ui.wait(role="text"))
    desk.type_text("The node list stays empty after a refresh.")
    desk.press(add)
    picture = w.ui.wait("problem.png", role="label")
    desk.click(picture)
    w.shot("chooser-picture")
    desk.click(w.ui.wait("Open", role="push button"))
    w.ui.wait("查看图片", role="push button", timeout=60)
    w.shot("picture-added")
    desk.press(w.ui.wait("提交反馈", role="push button"))
    w.ui.wait("反馈已提交", timeout=60)
    w.shot("feedback-sent")


def journey_invite_poster(w):
    """The invite poster saved through the real file chooser: the file is there afterwards, a PNG,
    and the window says so."""
    w.start()
    through_guide(w)
    desk.press(w.ui.wait(role="page tab", name="我的"))
    desk.press(desk.wait_for("the 好友邀请 row", lambda: w.ui.find(role="push button", contains="好友邀请")))
    time.sleep(1)  # the page slides in; a person waits for it to stand still
    desk.press(w.ui.wait("保存邀请海报", role="push button"))
    chooser = w.ui.wait("保存邀请海报", role="dialog")
    field = desk.wait_for("the chooser's file name field",
                          lambda: next((n for n in desk.walk(chooser) if desk.role_of(n) == "text"), None))
    desk.click(field)
    desk.key("ctrl+a")
    desk.type_text("poster.png")
    desk.key("Return")  # the chooser takes the typed name once it is entered
    w.shot("chooser-poster")
    # Its accept button (Qt 6.4's own chooser says "Open" unless the program names it), once on.
    accept = ("保存", "Save", "Open")
    desk.click(desk.wait_for("the chooser's accept button to take the name", lambda: next(
        (n for n in desk.walk(chooser) if desk.role_of(n) == "push button" and desk.name_of(n) in accept
         and desk.sensitive(n)), None)))
    w.ui.wait("邀请海报已保存", timeout=30)
    w.shot("poster-saved")
    saved = os.path.join(w.home, "poster.png")
    check(os.path.isfile(saved), "no %s after saving" % saved)
    with open(saved, "rb") as poster:
        check(poster.read(8) == b"\x89PNG\r\n\x1a\n", "the saved poster is not a PNG")


def card_figures(w):
    """The account card of "我的" as read out: its lines, in order."""
    desk.press(w.ui.wait(role="page tab", name="我的"))
    w.ui.wait(role="push button", contains="问题反馈")
    time.sleep(1)  # the card follows the session; a person reads it once it stands still
    return [desk.name_of(n) for n in w.ui.nodes() if desk.role_of(n) == "label" and desk.name_of(n)]


def journey_check_in(w):
    """The daily check-in from the node list: "签到成功！", and the "我的" card shows the new figures."""
    w.start()
    through_guide(w)
    before = card_figures(w)
    w.shot("card-before")
    desk.press(w.ui.wait(role="page tab", name="节点"))
    desk.press(w.ui.wait("每日签到", role="push button"))
    desk.press(w.ui.wait("签到", role="push button"))
    w.ui.wait("签到成功！", timeout=30)
    w.shot("checked-in")
    desk.press(w.ui.wait("开心收下", role="push button"))
    w.ui.wait_gone("签到成功！")
    after = desk.wait_for("the card to show new figures", lambda: (lambda now: now if now != before else None)(
        card_figures(w)), timeout=30)
    w.shot("card-after")
    print("the card before: %s\nafter: %s" % (before, after))


def recording_opener(w):
    """A URL opener first on the PATH (the desktop's xdg-open) that writes down what it was given;
    returns the file it writes to."""
    folder = os.path.join(w.home, "opener")
    os.makedirs(folder)
    record = os.path.join(folder, "opened")
    script = os.path.join(folder, "xdg-open")
    with open(script, "w") as opener:
        opener.write("#!/bin/sh\nprintf '%%s\\n' \"$*\" >>'%s'\n" % record)
    os.chmod(script, 0o755)
    w.env["PATH"] = folder + os.pathsep + w.env.get("PATH", "")
    return record


def journey_store_pay(w):
    """我的 → the card's buy button → the store → 立即购买: the paying page opens in the browser
    (a recording opener), the page's "确认支付" is sent, and the window says "支付成功"."""
    record = recording_opener(w)
    w.start()
    through_guide(w)
    desk.press(w.ui.wait(role="page tab", name="我的"))
    w.ui.wait(role="push button", contains="问题反馈")
    buy_entry = desk.wait_for("the card's buy button", lambda: next(
        (n for n in w.ui.nodes() if desk.role_of(n) == "push button" and
         any(word in desk.name_of(n) for word in ("购买", "开通", "续费", "升级"))), None))
    desk.press(buy_entry)
    buy = w.ui.wait(role="push button", contains="立即购买")
    time.sleep(1)  # the page slides in; a person waits for it to stand still
    w.shot("store")
    desk.press(buy)
    opened = desk.wait_for("the paying page handed to the browser",
                           lambda: os.path.exists(record) and open(record).read().split(), timeout=30)
    address = opened[0]
    check(address.startswith(w.service + "/pay/"), "the browser was given %r" % address)
    w.shot("paying")
    # What the page's button does in the browser.
    status = desk.run("curl", "-sS", "--noproxy", "*", "-d", "", address + "/confirm", check=False)
    check(status.returncode == 0 and "支付成功" in status.stdout,
          "the paying page %s answered %r" % (address, status.stdout[:200]))
    w.ui.wait(contains="支付成功", timeout=30)
    w.shot("paid")


def sign_in(w, identifier, password):
    """我的 → 账号切换: the identifier and password typed in, then "登录或注册" (or what the form
    says once it knows the identifier); the "我的" card shows the account."""
    desk.press(w.ui.wait(role="page tab", name="我的"))
    desk.press(desk.wait_for("the 账号切换 row", lambda: w.ui.find(role="push button", contains="账号切换")))
    time.sleep(1)  # the page slides in; a person waits for it to stand still
    # A password field is read out as one, without its hint.
    for field, text in ((lambda: w.ui.find("请输入您的邮箱或手机号", role="text"), identifier),
                        (lambda: w.ui.find(role="password text"), password)):
        desk.click(desk.wait_for("the field for %r" % text, field))
        desk.key("ctrl+a")
        desk.type_text(text)
    w.shot("sign-in-" + identifier.split("@")[0])
    submit = desk.wait_for("the form's button", lambda: next(
        (n for n in w.ui.nodes() if desk.role_of(n) == "push button" and
         desk.name_of(n) in ("登录或注册", "登录", "注册")), None))
    desk.press(submit)
    said = w.ui.wait(role="heading", contains="成功", timeout=60)
    w.shot("signed-in-dialog-" + identifier.split("@")[0])
    print("%s: %s" % (identifier, desk.name_of(said)))
    desk.press(w.ui.wait("返回我的", role="push button"))
    w.ui.wait(identifier, role="label", timeout=60)
    w.shot("signed-in-" + identifier.split("@")[0])


def journey_accounts(w):
    """Register an account, switch to a second one, and log back in to the first: each time the
    "我的" card shows the account."""
    w.start()
    through_guide(w)
    stamp = str(int(time.time() * 1000))[-9:]
    first, second = "first%s@example.com" % stamp, "second%s@example.com" % stamp
    sign_in(w, first, "Journey-pass-1")
    sign_in(w, second, "Journey-pass-2")
    sign_in(w, first, "Journey-pass-1")


def journey_process_dies(w):
    """Connected, the core is killed (kill -9): the window says so and shows the disconnected state,
    the desktop proxy is handed back; then the same for the companion."""
    w.start()
    through_guide(w)
    choose_first_node(w)
    for process, path in (("core", w.core), ("companion", w.companion)):
        connect(w)
        socks, http = local_ports(w)
        traffic_through(w, socks, http, through_node=False)
        w.shot("connected-before-%s-dies" % process)
        # Killed as often as the program starts it again by itself (it may try once).
        killed, said = set(), ""
        for attempt in range(3):
            pids = desk.wait_for("a %s the program started anew" % process,
                                 lambda: {p for p in desk.pids_of(path) if desk.alive(p)} - killed, timeout=60)
            for pid in pids:
                desk.kill9(pid)
            killed_at = time.monotonic()
            killed |= pids
            before = said
            said = desk.name_of(desk.wait_for(
                "the window to say the %s ended" % process,
                lambda: next((n for n in w.ui.nodes() if CORE_EXITED in desk.name_of(n) and
                              (desk.name_of(n) != before or "已断开" in desk.name_of(n))), None), timeout=20))
            # Read through the accessibility tree, so an upper bound of what the window took.
            print("   kill -9 of the %s -> the window says %r: %.0f ms" %
                  (process, said, (time.monotonic() - killed_at) * 1000))
            w.shot("%s-killed-%d" % (process, attempt + 1))
            if "已断开" in said:
                break
            # "…正在重新连接…": it starts the pair again.
        check("已断开" in said, "the window never said it disconnected (last: %r)" % said)
        wait_status(w, "未连接")
        connect_button(w, CONNECT_NAMES)
        nothing_left(w)
        w.shot("%s-died-disconnected" % process)
        w.ui.wait_gone(contains=CORE_EXITED, timeout=30)


def journey_first_start(w):
    """First start → guide → connect in smart, global and manual mode with traffic through both
    ports → disconnect → quit from the tray, nothing left running."""
    w.start()
    through_guide(w)
    choose_first_node(w)
    connect(w)
    socks, http = local_ports(w)
    traffic_through(w, socks, http, through_node=False)
    w.shot("connected-smart")
    choose_mode(w, "global")
    wait_status(w, "已连接", timeout=60)
    socks, http = local_ports(w)
    traffic_through(w, socks, http, through_node=True)
    w.shot("connected-global")
    choose_mode(w, "manual")
    wait_status(w, "已连接", timeout=60)
    desk.wait_for("the desktop proxy to be off in manual mode", lambda: w.proxy()["mode"] == "none", timeout=20)
    # Manual mode sends everything direct: the ports answer, the node is not asked.
    traffic_through(w, socks, http, through_node=False)
    w.shot("connected-manual")
    disconnect(w)
    nothing_left(w)
    w.shot("disconnected")
    print("the node home as a screen reader reads it:\n" + w.ui.screen_reader_text())
    tray_quit(w)
    nothing_left(w)


def focused(w):
    return next((n for n in w.ui.nodes() if desk.focused(n)), None)


def tab_to(w, role, names=(), contains=None, then=None, presses=40):
    """Tab until the focused control has that role and one of those names (or contains that text),
    then the key `then` on it; fails naming the controls the focus passed."""
    seen = []
    for _ in range(presses):
        node = focused(w)
        name = desk.name_of(node)
        if node is not None and desk.role_of(node) == role and (
                name in names if contains is None else contains in name):
            if then:
                desk.key(then)
            return node
        seen.append("%s %r" % (desk.role_of(node), name) if node is not None else "nothing")
        desk.key("Tab")
        time.sleep(0.2)  # the focus ring moves; a person looks where it went
    raise JourneyFailed("Tab never reached %s %r; the focus went: %s" %
                        (role, contains or names, ", ".join(seen)))


def journey_keyboard(w):
    """The first start with the keys only: the guide, a node chosen, global mode, connect with
    traffic through both ports, disconnect, "退出" from the tray menu."""
    w.start()
    ui = w.ui
    ui.wait("立即体验", timeout=60)
    desk.focus_window(w.process.pid)
    w.shot("guide")
    tab_to(w, "push button", ("立即体验",), then="Return")
    ui.wait(role="page tab", name="节点")
    wait_status(w, "未连接")
    w.shot("home")
    node = desk.name_of(tab_to(w, "list item", contains="未选中", then="Return")).split(",")[0]
    desk.wait_for("%s chosen" % node,
                  lambda: "已选中" in desk.name_of(ui.find(role="list item", contains=node + ", 延迟")))
    w.shot("node-chosen")
    tab_to(w, "push button", ("连接设置",), then="Return")
    tab_to(w, "radio button", (MODES["global"],), then="space")
    back_from_mode(w, "global", lambda: desk.key("Escape"))
    button = tab_to(w, "push button", CONNECT_NAMES + DISCONNECT_NAMES)
    if desk.name_of(button) in CONNECT_NAMES:  # the start's own check may have connected already
        desk.key("Return")
    wait_status(w, "已连接", timeout=60)
    connect_button(w, DISCONNECT_NAMES)
    socks, http = local_ports(w)
    traffic_through(w, socks, http, through_node=True)
    w.shot("connected-global")
    tab_to(w, "push button", DISCONNECT_NAMES, then="Return")
    wait_status(w, "未连接", timeout=60)
    connect_button(w, CONNECT_NAMES)
    nothing_left(w)
    w.shot("disconnected")
    tray_quit(w)
    nothing_left(w)


JOURNEYS = {
    "keyboard": journey_keyboard,
    "chooser": journey_chooser,
    "process-dies": journey_process_dies,
    "first-start": journey_first_start,
    "feedback-picture": journey_feedback_picture,
    "invite-poster": journey_invite_poster,
    "check-in": journey_check_in,
    "store-pay": journey_store_pay,
    "accounts": journey_accounts,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--node", required=True, help="the demo node's key=value lines")
    parser.add_argument("--program", default="/usr/bin/tarvix")
    parser.add_argument("journey", choices=sorted(JOURNEYS))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    w = World(args)
    started = time.monotonic()
    try:
        JOURNEYS[args.journey](w)
    except Exception as error:  # noqa: BLE001 - every failure is reported the same way
        try:
            w.shot("failed")
            with open(os.path.join(args.out, "tree.txt"), "w") as tree:
                tree.write(w.ui.screen_reader_text() if w.ui else "")

        except Exception:
            pass
        traceback.print_exc()
        if w.process is not None and w.process.poll() is not None:
            code = w.process.returncode
            print("the program had ended: %s" % ("signal %d" % -code if code < 0 else "exit status %d" % code))
        print("journey %s FAILED after %.0f s: %s" % (args.journey, time.monotonic() - started, error))
        w.close()
        return 1
    w.close()
    print("journey %s passed in %.0f s" % (args.journey, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
