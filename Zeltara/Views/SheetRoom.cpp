/*
 * Works out how tall a sheet may be and moves a visible sheet back within its parent's window or
 * its screen. The limits are compared with the sheet's outer frame, while the returned room is for
 * its inner area.
 */
#include "Zeltara/Views/SheetRoom.hpp"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace zeltara {
namespace {

// The height of the sheet's frame beyond its own area (title bar and borders).
int frameExtra(const QWidget& sheet) { return sheet.frameGeometry().height() - sheet.height(); }

}  // namespace

int sheetRoom(const QWidget& sheet) {
    int room = INT_MAX;
    if (const QWidget* parent = sheet.parentWidget()) room = parent->window()->frameGeometry().height();
    if (const QScreen* screen = sheet.screen()) room = std::min(room, screen->availableGeometry().height());
    // With a parent window 700 high, a screen area of 1000 and a frame adding 30, the sheet gets
    // 670; the result is never negative.
    return std::max(0, room - frameExtra(sheet));
}

void keepInsideWindow(QWidget& sheet) {
    const QWidget* parent = sheet.parentWidget();
    if (!parent || !sheet.isVisible()) return;
    const QRect window = parent->window()->frameGeometry();
    const QRect frame = sheet.frameGeometry();
    if (frame.bottom() <= window.bottom()) return;
    // QRect::bottom() is the last row inside, hence the + 1: a window from 100 to 699 puts a sheet
    // 400 high at 300. One 700 high would land at 0, so the window's top, 100, wins.
    const int top = std::max(window.top(), window.bottom() - frame.height() + 1);
    sheet.move(frame.left(), top);  // a window's position is its frame's
}

void keepOnScreen(QWidget& sheet) {
    const QScreen* screen = sheet.screen();
    if (!screen || !sheet.isVisible()) return;
    const QRect room = screen->availableGeometry();
    const QRect frame = sheet.frameGeometry();
    // The outer max comes last, so a frame wider than the screen keeps its left edge in view.
    const int left = std::max(room.left(), std::min(frame.left(), room.right() - frame.width() + 1));
    const int top = std::max(room.top(), std::min(frame.top(), room.bottom() - frame.height() + 1));
    if (left != frame.left() || top != frame.top()) sheet.move(left, top);
}

}  // namespace zeltara
