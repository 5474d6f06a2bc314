#pragma once

class QDialog;

namespace zeltara {

// When `sheet` closes, however it closes, the keyboard focus goes back to the widget that held
// it when this was called (the list, the field the user was in), if that widget is still shown
// and its window has not given the focus to another widget meanwhile. Call it just before the
// sheet opens. Main thread only.
void returnFocusOnClose(QDialog& sheet);

}  // namespace zeltara
