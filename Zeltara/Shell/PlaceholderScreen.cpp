/*
 * Builds a plain widget from a screen's row in the screen table, with a large icon above an
 * enlarged, dimmed title. All the work happens in the constructor, and the children belong to the
 * widget.
 */
#include "Zeltara/Shell/PlaceholderScreen.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "Zeltara/Shell/ScreenTable.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {

PlaceholderScreen::PlaceholderScreen(SidebarItem screen, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screen-") + QString::fromUtf8(rawID(screen).data()));
    const ScreenRow& row = screenRow(screen);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    // This stretch and the one after the title share the spare height equally, which keeps the
    // pair centred vertically.
    layout->addStretch();
    QLabel* icon = symbolLabel(row.icon, 48, this);
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QString::fromUtf8(row.title.data(), static_cast<qsizetype>(row.title.size())), this);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    // Scales the inherited size instead of fixing one, so a 10-point font becomes 16 points.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, look::color(SystemColor::secondaryText));
    title->setPalette(palette);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addStretch();
}

}  // namespace zeltara
