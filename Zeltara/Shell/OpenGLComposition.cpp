#include "Zeltara/Shell/OpenGLComposition.hpp"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>

namespace zeltara {

void composeThroughOpenGL(QWidget& window) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal")) return;
    // Without a working OpenGL the window keeps drawing as before (a web view then fails on its own).
    QOpenGLContext probe;
    if (!probe.create()) return;
    // A hidden OpenGL child is how a widget window asks for OpenGL composition; it never draws.
    auto* marker = new QOpenGLWidget(&window);
    marker->setObjectName(QStringLiteral("openGLComposition"));
    marker->setFixedSize(1, 1);
    marker->hide();
}

}  // namespace zeltara
