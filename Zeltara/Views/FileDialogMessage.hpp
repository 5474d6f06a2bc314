#pragma once

// A file dialog's title bar has room for a few words: a longer message, put there, is cut off
// by the window manager. Such a dialog gets a short title, and the message above its file list
// in a wrapping label. The dialog is then Qt's own (a system dialog takes no message). Main
// thread only.

#include <QString>

class QFileDialog;

namespace zeltara {

void setDialogMessage(QFileDialog& dialog, const QString& title, const QString& message);

}  // namespace zeltara
