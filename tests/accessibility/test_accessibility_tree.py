"""What a screen reader finds of the real program: the accessibility tree read through AT-SPI by
its Python client, on a session bus, accessibility bus and registry of the test's own. The
program runs on an X server; the name is typed with real keys and the buttons are pressed
through their accessible actions, as a screen reader user does."""

import os
import subprocess
import unittest

from private_desktop import SessionBus, XServer, stop, wait_until

Program = os.environ["KYUSEI"]
pyatspi = None  # imported once the test's own session bus is the one it connects to


def role_name(accessible):
    return accessible.getRoleName()


def related(accessible, relation_type):
    return [relation.getTarget(index)
            for relation in accessible.getRelationSet()
            if relation.getRelationType() == relation_type
            for index in range(relation.getNTargets())]


def labelled_by(accessible):
    return related(accessible, pyatspi.RELATION_LABELLED_BY)


def label_for(accessible):
    return related(accessible, pyatspi.RELATION_LABEL_FOR)


def find(root, role, name):
    found = pyatspi.findDescendant(root, lambda o: o.getRole() == role and o.name == name)
    if found is None:
        raise AssertionError(f"no {role} named {name!r} under {root.name!r}")
    return found


def press(button):
    action = button.queryAction()
    names = [action.getName(index) for index in range(action.nActions)]
    action.doAction(names.index("Press"))


class AccessibilityTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        global pyatspi
        cls.bus = SessionBus()
        try:
            cls.bus.enable_screen_reader()
            cls.x = XServer()
        except BaseException:
            cls.bus.close()
            raise
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = cls.bus.address
        import pyatspi as client
        pyatspi = client

    @classmethod
    def tearDownClass(cls):
        cls.x.close()
        cls.bus.close()

    def setUp(self):
        env = dict(self.bus.env, DISPLAY=self.x.display, QT_QPA_PLATFORM="xcb")
        self.program = subprocess.Popen([Program], env=env, cwd=self.bus.folder,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, self.program)
        self.entry = self.window("九星占い")

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == self.program.pid:
                return app
        return None

    def showing_windows(self):
        app = self.application()
        if app is None:
            return []
        windows = (app.getChildAtIndex(index) for index in range(app.childCount))
        return [w for w in windows
                if w is not None and w.getState().contains(pyatspi.STATE_SHOWING)]

    def window(self, name):
        return wait_until(
            lambda: next((w for w in self.showing_windows() if w.name == name), None),
            f"a window {name!r} in the accessibility tree")

    def test_the_entry_window_is_a_dialog_with_every_control_labelled(self):
        self.assertEqual(role_name(self.entry), "dialog")
        cases = [  # the label shown, and the control it names, which keeps its own name
            ("名前", pyatspi.ROLE_TEXT, "名前"),
            ("\u3000年", pyatspi.ROLE_LIST, "生まれ年"),
            ("\u3000月", pyatspi.ROLE_LIST, "生まれ月"),
            ("\u3000日", pyatspi.ROLE_LIST, "生まれ日"),
            ("\u3000性別", pyatspi.ROLE_PANEL, "性別"),
        ]
        for label, role, name in cases:
            with self.subTest(control=name):
                control = find(self.entry, role, name)
                shown = find(self.entry, pyatspi.ROLE_LABEL, label)
                self.assertEqual([(role_name(c), c.name) for c in label_for(shown)],
                                 [(role_name(control), name)])
                # Qt's lists answer for their rows but never name a label of their own.
                if role != pyatspi.ROLE_LIST:
                    self.assertEqual([(role_name(l), l.name) for l in labelled_by(control)],
                                     [("label", label)])

        # The option buttons are one group named 性別, which names each of them.
        group = find(self.entry, pyatspi.ROLE_PANEL, "性別")
        options = [group.getChildAtIndex(index) for index in range(group.childCount)]
        self.assertEqual([(role_name(o), o.name) for o in options],
                         [("radio button", "性別 男性"), ("radio button", "性別 女性")])
        for option in options:
            with self.subTest(option=option.name):
                self.assertEqual([(role_name(l), l.name) for l in labelled_by(option)],
                                 [("panel", "性別")])

    def test_a_dialog_to_the_reader_but_escape_does_not_close_it(self):
        self.x.xdotool("type", "--delay", "20", "Yamada")
        start = find(self.entry, pyatspi.ROLE_PUSH_BUTTON, "判定開始")
        wait_until(lambda: start.getState().contains(pyatspi.STATE_ENABLED),
                   "the typed name")
        self.x.xdotool("key", "Escape", "sleep", "0.5")
        self.assertIsNone(self.program.poll())
        self.assertIn("九星占い", [w.name for w in self.showing_windows()])

    def test_the_result_window_is_a_dialog_named_for_what_it_holds(self):
        self.x.xdotool("type", "--delay", "20", "Yamada")
        start = find(self.entry, pyatspi.ROLE_PUSH_BUTTON, "判定開始")
        wait_until(lambda: start.getState().contains(pyatspi.STATE_ENABLED),
                   "the start button enabled by the typed name")
        press(start)
        confirmation = self.window("確認")
        self.assertEqual(role_name(confirmation), "alert")
        press(find(confirmation, pyatspi.ROLE_PUSH_BUTTON, "OK"))

        result = self.window("鑑定結果")
        self.assertEqual(role_name(result), "dialog")
        self.assertGreater(find(result, pyatspi.ROLE_LIST, "占いの結果").childCount, 5)
        wait_until(lambda: all(w.name != "九星占い" for w in self.showing_windows()),
                   "the entry window to give way")


if __name__ == "__main__":
    unittest.main()
