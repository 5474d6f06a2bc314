#pragma once

class QWidget;

namespace zeltara {

// The About panel: the application's name and its two lines of credits.
void showAbout(QWidget* parent);

}  // namespace zeltara
