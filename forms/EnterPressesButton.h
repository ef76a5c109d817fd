#pragma once

class QPushButton;

// Enter and the keypad's Enter press the button while it has the focus, as Space does and as
// on the desktops the windows were drawn for; the button does not become a default button.
void EnterPressesButton(QPushButton& button);
