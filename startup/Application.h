#pragma once

class QApplication;

// What every window of the program relies on, in the program and in its tests alike: Qt's
// own Japanese translation for the standard buttons ("キャンセル"), Japanese gothic fonts, the
// desktop entry the windows belong to, and the role a screen reader announces for each window.
void SetUpApplication(QApplication& app);
