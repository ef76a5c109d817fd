"""The real program on a real Wayland compositor (weston), driven with the pointer and the
keyboard: its windows appear, and neither the maximize button of Qt's own title bar, which Qt
offers even on the fixed windows, nor weston's own maximize, full screen or a frame drag ends
the program or leaves a window at another size."""

import os
import subprocess
import unittest

from private_desktop import Weston, XServer, stop, wait_until

Program = os.environ["KYUSEI"]
AppId = "jp.kyusei.Kyusei"

# The client areas of the two windows in logical pixels, and Qt's title bar around them: a
# 30-pixel bar on top, 3-pixel borders elsewhere, buttons 18 wide and 5 apart, 8 in from the
# right (close, then maximize, then minimize).
EntrySize, ResultSize = (307, 394), (554, 463)
TitleBar, Border = 30, 3
# What weston gives a maximized window (its panel takes 32 pixels) and a full-screen one.
MaximizedSize = (Weston.Width, Weston.Height - 32)
FullScreenSize = (Weston.Width, Weston.Height)


def framed(size):
    return (size[0] + 2 * Border, size[1] + TitleBar + Border)


def maximize_button(view):
    return (view.right - 8 - 18 - 5 - 18 // 2, view.top + TitleBar // 2)


def name_box(view):
    # Text1: left 1200, top 1785, 2415 × 270 twips; 15 twips a pixel.
    return (view.left + Border + (1200 + 2415 // 2) // 15,
            view.top + TitleBar + (1785 + 270 // 2) // 15)


class WaylandSmoke(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = XServer()
        try:
            cls.weston = Weston(cls.x)
        except BaseException:
            cls.x.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.weston.close()
        cls.x.close()

    def setUp(self):
        self.output = open(os.path.join(self.weston.folder, "kyusei.log"), "w+")
        env = dict(self.weston.env, QT_QPA_PLATFORM="wayland")
        self.program = subprocess.Popen([Program], env=env, stdout=self.output,
                                        stderr=subprocess.STDOUT, cwd=self.weston.folder)
        self.addCleanup(self.output.close)
        self.addCleanup(stop, self.program)

    def window(self, title):
        return self.weston.window(title, self.program.pid)

    def program_output(self):
        self.output.seek(0)
        return self.output.read()

    def assertRunning(self):
        if self.program.poll() is not None:
            self.fail(f"the program ended with status {self.program.returncode}:\n"
                      + self.program_output())

    def click(self, point):
        # weston takes the pointer's place from motion inside its window, not from the jump
        # into it: a step beside the point first.
        self.x.xdotool("mousemove", point[0] + 1, point[1] + 1, "sleep", "0.05",
                       "mousemove", *point, "sleep", "0.05", "click", "1")

    def seeItDeclined(self, view, size, ask, state_request, screen):
        """Does what ask does and checks the round the compositor and the window go: the
        window given the compositor's size for the state, asking to leave the state, and back
        at its own size; nothing ends."""
        with self.weston.protocol_log() as protocol:
            ask()
            left = ".unset_" + state_request + "()"
            wait_until(lambda: self.program.poll() is not None or left in protocol.text(),
                       f"the window to leave the {state_request} state")
            self.assertRunning()
            wait_until(lambda: self.window(view.title).size == framed(size),
                       f"'{view.title}' shown at its own size again")
        self.assertRunning()
        given = protocol.text().partition(left)[0]
        self.assertIn(".configure(%d, %d, " % screen, given, "the compositor's size")

    def maximizeAndSeeItDeclined(self, view, size):
        self.seeItDeclined(view, size, lambda: self.click(maximize_button(view)), "maximized",
                           MaximizedSize)

    def test_the_entry_window_survives_maximize(self):
        entry = self.window("九星占い")
        self.assertEqual(entry.app_id, AppId)
        self.assertEqual(entry.size, framed(EntrySize))
        self.maximizeAndSeeItDeclined(entry, EntrySize)
        # And a second time: the window is fixed again, not merely lucky once.
        self.maximizeAndSeeItDeclined(self.window("九星占い"), EntrySize)

    def test_the_compositor_of_its_own_accord_leaves_it_whole(self):
        entry = self.window("九星占い")
        self.click(name_box(entry))  # the window active, so weston's keys act on it
        self.seeItDeclined(entry, EntrySize, lambda: self.x.xdotool("key", "super+shift+m"),
                           "maximized", MaximizedSize)
        self.seeItDeclined(entry, EntrySize, lambda: self.x.xdotool("key", "super+shift+f"),
                           "fullscreen", FullScreenSize)

        # Dragging the frame's corner outwards: the window keeps its size.
        corner = (entry.right - 1, entry.bottom - 1)
        with self.weston.protocol_log() as protocol:
            self.x.xdotool("mousemove", corner[0] - 1, corner[1] - 1, "sleep", "0.05",
                           "mousemove", *corner, "sleep", "0.05", "mousedown", "1",
                           "mousemove", corner[0] + 60, corner[1] + 40, "sleep", "0.2",
                           "mousemove", corner[0] + 120, corner[1] + 80, "sleep", "0.2",
                           "mouseup", "1", "sleep", "0.5")
        self.assertRunning()
        self.assertIn(".resize(", protocol.text(), "the drag resized the frame")
        wait_until(lambda: self.window("九星占い").size == framed(EntrySize),
                   "the entry window at its own size after the drag")

    def test_a_reading_through_the_confirmation_into_the_result_window(self):
        entry = self.window("九星占い")
        self.click(name_box(entry))
        self.x.xdotool("type", "--delay", "20", "Yamada")
        # Tab: year, month, day, the selected option button, the start button.
        self.x.xdotool("key", "--delay", "50", *["Tab"] * 5, "space")
        confirmation = self.window("確認")
        self.assertEqual(confirmation.app_id, AppId)
        self.x.xdotool("key", "Return")  # OK, the box's default
        result = self.window("Form2")
        self.assertEqual(result.app_id, AppId)
        self.assertEqual(result.size, framed(ResultSize))
        wait_until(lambda: not any(v.title == "九星占い"
                                   for v in self.weston.windows(self.program.pid)),
                   "the entry window to give way")
        self.maximizeAndSeeItDeclined(result, ResultSize)

        # The result window's back button brings the entry window back, and its close
        # button ends the program normally.
        self.x.xdotool("key", "Tab", "Tab", "space")
        entry = self.window("九星占い")
        self.click((entry.right - 8 - 18 // 2, entry.top + TitleBar // 2))
        self.program.wait(10)
        self.assertEqual(self.program.returncode, 0, self.program_output())


if __name__ == "__main__":
    unittest.main()
