#pragma once

class QPushButton;

// Enter and the keypad's Enter press the button while it has the focus, as Space does, for the
// user who ends every entry with Enter. The button does not become a default button, which Enter
// in any other control would press too.
void EnterPressesButton(QPushButton& button);
