#include "Zeltara/Views/Look.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

#include <array>
#include <optional>

namespace zeltara::look {
namespace {

std::optional<Appearance> applied;

constexpr const char* textColorProperty = "zeltTextColor";

// Widgets given a text colour by role take it again when the appearance changes, so that
// switching between light and dark recolours them without rebuilding anything.
class Recolourer final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange && watched->isWidgetType()) {
            const QVariant role = watched->property(textColorProperty);
            if (role.isValid()) setTextColor(*static_cast<QWidget*>(watched), static_cast<SystemColor>(role.toInt()));
        }
        return false;
    }
};

constexpr std::array<Color, 11> systemColors = {
    Color{0x2A78D6, 0x3987E5},  // accent
    Color{0xD93025, 0xF2665A},  // red
    Color{0xE8840C, 0xF5A04A},  // orange
    Color{0x2E9E48, 0x4CC26A},  // green
    Color{0x2A6FDB, 0x5A94F0},  // blue
    Color{0xE6B400, 0xF0C83C},  // yellow
    Color{0x1D1D1F, 0xECECEE},  // text
    Color{0x6E6E73, 0x9B9BA1},  // secondary text
    Color{0xA1A1A6, 0x6A6A70},  // tertiary text
    Color{0xF2F2F4, 0x1E1E20},  // window background
    Color{0xFFFFFF, 0x2B2B2E},  // secondary background
};

QColor resolved(Color c, Appearance appearance, double opacity) {
    QColor out = QColor::fromRgb(c.rgb(appearance));
    out.setAlphaF(static_cast<float>(opacity));
    return out;
}

}  // namespace

void apply(QApplication& application, Appearance appearance) {
    applied = appearance;
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    auto c = [&](SystemColor s, double opacity = 1) { return color(s, opacity); };
    QPalette p;
    p.setColor(QPalette::Window, c(SystemColor::windowBackground));
    p.setColor(QPalette::WindowText, c(SystemColor::text));
    p.setColor(QPalette::Base, c(SystemColor::secondaryBackground));
    p.setColor(QPalette::AlternateBase, c(SystemColor::windowBackground));
    p.setColor(QPalette::Text, c(SystemColor::text));
    p.setColor(QPalette::Button, c(SystemColor::secondaryBackground));
    p.setColor(QPalette::ButtonText, c(SystemColor::text));
    p.setColor(QPalette::Highlight, c(SystemColor::accent));
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(QPalette::Link, c(SystemColor::accent));
    p.setColor(QPalette::PlaceholderText, c(SystemColor::secondaryText));
    p.setColor(QPalette::ToolTipBase, c(SystemColor::secondaryBackground));
    p.setColor(QPalette::ToolTipText, c(SystemColor::text));
    p.setColor(QPalette::Mid, c(SystemColor::tertiaryText));
    p.setColor(QPalette::Disabled, QPalette::Text, c(SystemColor::tertiaryText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c(SystemColor::tertiaryText));
    p.setColor(QPalette::Disabled, QPalette::WindowText, c(SystemColor::tertiaryText));
    application.setPalette(p);

    QFont base(QStringLiteral("Inter"));
    base.setPointSizeF(QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 10);
    application.setFont(base);
    QIcon::setThemeName(appearance == Appearance::dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze"));
}

Appearance current() {
    if (applied) return *applied;
    return QApplication::palette().color(QPalette::Window).lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

QColor color(Color c, double opacity) { return resolved(c, current(), opacity); }

QColor color(SystemColor c, double opacity) {
    return resolved(systemColors[static_cast<std::size_t>(c)], current(), opacity);
}

QFont font(TextStyle style) {
    QFont f = QApplication::font();
    const double base = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
    switch (style) {
        case TextStyle::title2: f.setPointSizeF(base * 1.6); break;
        case TextStyle::title3: f.setPointSizeF(base * 1.4); f.setWeight(QFont::DemiBold); break;
        case TextStyle::headline: f.setPointSizeF(base * 1.1); f.setWeight(QFont::DemiBold); break;
        case TextStyle::body: break;
        case TextStyle::callout: f.setPointSizeF(base * 0.95); break;
        case TextStyle::caption: f.setPointSizeF(base * 0.85); break;
        case TextStyle::caption2: f.setPointSizeF(base * 0.78); break;
    }
    return f;
}

void setTextColor(QWidget& widget, SystemColor c) {
    static Recolourer* recolourer = [] {
        auto* r = new Recolourer;
        r->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(r);
        return r;
    }();
    (void)recolourer;
    widget.setProperty(textColorProperty, static_cast<int>(c));
    QPalette p = widget.palette();
    p.setColor(QPalette::WindowText, color(c));
    p.setColor(QPalette::Text, color(c));
    widget.setPalette(p);
}

}  // namespace zeltara::look
