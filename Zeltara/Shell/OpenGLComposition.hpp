#pragma once

class QWidget;

namespace zeltara {

// Makes `window` put its frames together through OpenGL from its first frame, where OpenGL
// works and the window is on a real screen. Web views (the Imaging screen's 3D viewer) draw
// through OpenGL; the first one added to a window that does not makes Qt destroy and create
// the window's native window again, which stays black (seconds under software OpenGL) until all
// of it has drawn once more. A window that composes through OpenGL from the start takes a web
// view without that: only the view's own area waits for its page. The price: any repaint of the
// window, however small, composes all of it again (about 14 ms of processor time under software
// OpenGL), which is why busy bars move at a few frames a second there (BusyBarStyle). Call
// before the window is first shown; offscreen (tests, pictures) nothing changes.
void composeThroughOpenGL(QWidget& window);

}  // namespace zeltara
