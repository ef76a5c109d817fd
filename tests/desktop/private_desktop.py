"""Servers of a test's own: an X server (with a window manager when asked), a Wayland compositor
shown in it, and a D-Bus session with the accessibility bus. Each lives in a private folder and
ends with the test; none touches the machine's own display, compositor or session.

Run as a program, it gives a test command an X server of its own:
    private_desktop.py x11 [--window-manager] -- COMMAND...
runs COMMAND with DISPLAY set to a new Xvfb (with openbox managing its windows) and ends with
COMMAND's exit status, the servers stopped."""

import argparse
import ctypes
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass


PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36


def _end_with_the_test():
    """Run in a server's process before it starts: a test killed on a timeout takes its
    servers with it."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def wait_until(condition, what, timeout=10.0, interval=0.05):
    """Returns condition()'s first true value; fails naming what was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what} after {timeout} s")
        time.sleep(interval)


def stop(process, timeout=5.0):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Server:
    """A private folder and the processes started in it, stopped in reverse order."""

    def __init__(self, prefix):
        self.folder = tempfile.mkdtemp(prefix=prefix)
        os.chmod(self.folder, 0o700)
        self.processes = []

    def start(self, command, env=None, **options):
        log = open(os.path.join(self.folder, os.path.basename(command[0]) + ".log"), "ab")
        process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, preexec_fn=_end_with_the_test,
                                   **options)
        log.close()
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            stop(process)
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class XServer(Server):
    """Xvfb on the first free display number, which it picks itself; with window_manager, openbox
    manages its windows (focus, frames, placement) as a desktop's window manager does."""

    def __init__(self, width=1280, height=1024, window_manager=False):
        super().__init__("kyusei-x-")
        reader, writer = os.pipe()
        try:
            self.process = self.start(
                ["Xvfb", "-displayfd", str(writer), "-screen", "0", f"{width}x{height}x24",
                 "-nolisten", "tcp"], pass_fds=(writer,))
            os.close(writer)
            writer = None
            number = b""
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([reader], [], [], 10)
                chunk = os.read(reader, 16) if ready else b""
                if not chunk:
                    raise RuntimeError("Xvfb gave no display number")
                number += chunk
        except BaseException:
            self.close()
            raise
        finally:
            os.close(reader)
            if writer is not None:
                os.close(writer)
        self.display = ":" + number.decode().strip()
        if window_manager:
            self._start_window_manager()

    def _start_window_manager(self):
        # A home of its own, so that no user's window manager settings come in. Its start-up
        # command runs once it manages windows; its check window appears before that.
        home = os.path.join(self.folder, "home")
        ready = os.path.join(self.folder, "openbox-ready")
        os.mkdir(home)
        env = dict(os.environ, HOME=home, DISPLAY=self.display)
        try:
            openbox = self.start(["openbox", "--startup", "touch " + shlex.quote(ready)], env=env)
            wait_until(lambda: openbox.poll() is not None or os.path.exists(ready),
                       "openbox to manage windows")
            if openbox.poll() is not None:
                with open(os.path.join(self.folder, "openbox.log"), errors="replace") as log:
                    raise RuntimeError("openbox ended at start:\n" + log.read())
        except BaseException:
            self.close()
            raise

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *map(str, arguments)], check=True,
                       env=dict(os.environ, DISPLAY=self.display), timeout=30)


@dataclass(frozen=True)
class View:
    """A top-level window as the compositor shows it; right and bottom are exclusive."""
    pid: int
    title: str
    app_id: str
    left: int
    top: int
    right: int
    bottom: int

    @property
    def size(self):
        return (self.right - self.left, self.bottom - self.top)


_TOPLEVEL = re.compile(
    r"View \d+ \(role xdg_toplevel, PID (\d+), surface ID \d+, "
    r"top-level window '(.*)' of (.*), 0x[0-9a-f]+\):\n"
    r"\s+position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")


class Weston(Server):
    """weston with its desktop shell, drawn into a window of the X server that gives it its
    screen and its input, so that xdotool's pointer and keys reach the Wayland clients. The
    desktop is the X server's own coordinates: weston's window sits at its top left."""

    Width, Height = 1024, 768
    Socket = "wayland-kyusei"

    def __init__(self, x_server):
        super().__init__("kyusei-weston-")
        self.x_server = x_server
        config = os.path.join(self.folder, "weston.ini")
        with open(config, "w") as ini:
            # A hardware keyboard only: weston's on-screen keyboard would take the keys.
            ini.write("[core]\nidle-time=0\n[input-method]\npath=\n[shell]\nlocking=false\n")
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        self.env.update(XDG_RUNTIME_DIR=self.folder, WAYLAND_DISPLAY=self.Socket)
        try:
            self.process = self.start(
                ["weston", f"--config={config}", "--backend=x11-backend.so", "--use-pixman",
                 f"--width={self.Width}", f"--height={self.Height}", f"--socket={self.Socket}",
                 "--debug"],
                env=dict(self.env, DISPLAY=x_server.display))
            wait_until(lambda: self.process.poll() is not None or self._shell_is_up(),
                       "weston's desktop shell")
            if self.process.poll() is not None:
                raise RuntimeError("weston ended at start:\n" + self.log())
            # weston follows the pointer once it has seen it come into its window; the X
            # server starts with the pointer already there.
            x_server.xdotool("mousemove", self.Width + 10, self.Height + 10, "sleep", "0.2",
                             "mousemove", self.Width // 2, self.Height // 2, "sleep", "0.2")
        except BaseException:
            self.close()
            raise

    def log(self):
        with open(os.path.join(self.folder, "weston.log"), errors="replace") as log:
            return log.read()

    def scene_graph(self):
        return subprocess.run(["weston-debug", "scene-graph"], env=self.env, check=True,
                              capture_output=True, text=True, timeout=10).stdout

    def _shell_is_up(self):
        try:
            return "panel for output" in self.scene_graph()
        except subprocess.SubprocessError:
            return False

    def windows(self, pid=None):
        views = [View(int(m[1]), m[2], m[3], *map(int, m.groups()[3:]))
                 for m in _TOPLEVEL.finditer(self.scene_graph())]
        return [view for view in views if pid is None or view.pid == pid]

    def window(self, title, pid=None, timeout=10.0):
        return wait_until(
            lambda: next((v for v in self.windows(pid) if v.title == title), None),
            f"a window '{title}'", timeout)

    def protocol_log(self):
        """Records the Wayland requests and events of every client while it is open."""
        return _ProtocolLog(self)


class _ProtocolLog:
    def __init__(self, weston):
        self.weston = weston
        self.path = os.path.join(weston.folder, "protocol.log")

    def __enter__(self):
        with open(self.path, "wb") as log:
            self.process = subprocess.Popen(["weston-debug", "proto"], env=self.weston.env,
                                            stdout=log, stderr=subprocess.STDOUT)
        time.sleep(0.2)  # subscribed before the first request of interest
        return self

    def __exit__(self, *exc):
        stop(self.process)

    def text(self):
        with open(self.path, errors="replace") as log:
            return log.read()


class SessionBus(Server):
    """A D-Bus session bus of the test's own; the accessibility bus and its registry come up
    on it by activation, as at a desktop login, and go when it goes."""

    def __init__(self):
        super().__init__("kyusei-dbus-")
        # The services the bus starts are orphaned when it ends; they come to this process,
        # which reaps them, instead of staying behind as zombies where nothing reaps.
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.address = "unix:path=" + os.path.join(self.folder, "bus")
        self.env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address,
                        XDG_RUNTIME_DIR=self.folder)
        try:
            # Its own process group: the services it activates end with it.
            self.process = self.start(
                ["dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                 "--address=" + self.address], env=self.env, start_new_session=True)
            wait_until(lambda: os.path.exists(os.path.join(self.folder, "bus")),
                       "the session bus")
        except BaseException:
            self.close()
            raise

    def enable_screen_reader(self):
        """What a screen reader does when it starts: tells the toolkits to expose their
        widgets on the accessibility bus."""
        for flag in ("IsEnabled", "ScreenReaderEnabled"):
            subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                            "--object-path", "/org/a11y/bus", "--method",
                            "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", flag,
                            "<true>"], env=self.env, check=True, capture_output=True,
                           timeout=30)

    def close(self):
        process = getattr(self, "process", None)
        if process is not None and process.poll() is None:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        super().close()
        # The activated services outlive the bus by a moment, as this process's children.
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid == 0:
                time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser(description="Runs a test command on servers of its own.")
    commands = parser.add_subparsers(dest="server", required=True)
    x11 = commands.add_parser("x11", help="a private X server")
    x11.add_argument("--window-manager", action="store_true", help="with openbox")
    x11.add_argument("command", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    command = arguments.command[1:] if arguments.command[:1] == ["--"] else arguments.command
    if not command:
        parser.error("no command to run")
    # A test stopped by ctest ends through SIGTERM: the servers are stopped on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    with XServer(window_manager=arguments.window_manager) as x_server:
        print(f"private_desktop: Xvfb on {x_server.display}"
              + (" with openbox" if arguments.window_manager else ""), flush=True)
        env = {key: value for key, value in os.environ.items()
               if key not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        env["DISPLAY"] = x_server.display
        return subprocess.run(command, env=env, preexec_fn=_end_with_the_test).returncode


if __name__ == "__main__":
    sys.exit(main())
