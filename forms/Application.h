#pragma once

class QApplication;

// What every window of the program relies on, in the program and in its tests alike: Qt's
// own Japanese translation for the standard buttons ("キャンセル") and Japanese gothic fonts.
void SetUpApplication(QApplication& app);
