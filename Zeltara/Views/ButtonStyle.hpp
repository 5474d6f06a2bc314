#pragma once

class QPushButton;

namespace zeltara::buttons {

// The one prominent button of a row or sheet: white text on the accent colour.
void makeProminent(QPushButton& button);
// A button that stops or removes something: its text in red.
void makeDestructive(QPushButton& button);

}  // namespace zeltara::buttons
