/*
 * Builds one pane, a header bar over an image canvas, and refreshes it from a RadiographState.
 * show() pushes the state into the header, the badge, the outline and the canvas; picks in the
 * combo box and clicks on the mirror button go out through the caller's actions, and the pane
 * follows when show() is called again. updating_ marks the changes show() makes itself, which
 * would otherwise be reported as the user's. The metadata line is kept whole and cut anew to the
 * room there is.
 */
#include "Zeltara/Imaging/RadiographPane.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "ZeltCore/imaging/ImageStack.hpp"
#include "Zeltara/Imaging/RadiographState.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"

namespace zeltara {

namespace {

// "Mirrored" with a warning sign, black on a yellow capsule.
class MirroredBadge final : public QWidget {
public:
    explicit MirroredBadge(QWidget* parent) : QWidget(parent) {
        setToolTip(plainToolTip(QStringLiteral("This image is shown mirrored: left and right are swapped")));
        setAccessibleName(QStringLiteral("Mirrored"));
        QFont font = look::font(TextStyle::caption);
        font.setWeight(QFont::DemiBold);
        // Set on the widget and not just measured with, because the painter in paintEvent() starts
        // with the widget's font.
        setFont(font);
        const QFontMetrics metrics(font);
        // Margin, icon, gap, text and margin: a text of 50 makes the badge 80 wide. paintEvent()
        // repeats these numbers, with the text starting at 7 + 12 + 4 = 23, so change both
        // together.
        resize(7 + 12 + 4 + metrics.horizontalAdvance(QStringLiteral("Mirrored")) + 7, metrics.height() + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, QColor(255, 204, 0));
        painter.drawPixmap(7, (height() - 12) / 2, symbols::tinted("exclamationmark.triangle.fill", 12, Qt::black));
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(7 + 12 + 4, 0, -7, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("Mirrored"));
    }
};

// The active pane's outline, drawn over the canvas and passing every click through.
class PaneOutline final : public QWidget {
public:
    explicit PaneOutline(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(look::color(SystemColor::accent), 1.5));
        // Half the pen's width inwards, so the line is not cut at the pane's edge.
        painter.drawRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
};

}  // namespace

// The index picks the letter here and later this pane's entries in the state's flipped and
// zoomText, so it must be a valid position in both.
RadiographPane::RadiographPane(int index, const std::vector<std::string>& titles, Actions actions,
                               ImageDecoder* decoder, QWidget* parent)
    : QWidget(parent), index_(index), titles_(titles), actions_(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    // A plain child widget paints no background of its own, so without this the bar colour set
    // below would not show.
    header->setAutoFillBackground(true);
    QPalette bar = header->palette();
    bar.setColor(QPalette::Window, look::color(SystemColor::barBackground));
    header->setPalette(bar);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(8);
    letter_ = new QLabel(QString::fromUtf8(index == 0 ? "A" : "B"), header);
    letter_->setFixedSize(16, 16);
    letter_->setAlignment(Qt::AlignCenter);
    QFont letterFont = look::font(TextStyle::caption2);
    letterFont.setBold(true);
    letter_->setFont(letterFont);
    picker_ = new QComboBox(header);
    picker_->setAccessibleName(QStringLiteral("Image"));
    picker_->setMinimumWidth(64);
    picker_->setMaximumWidth(190);
    // The width hint follows 14 characters and not the longest title, so one long title cannot
    // widen the pane. The layout still moves between 64 and 190.
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setMinimumContentsLength(14);
    for (const auto& title : titles_) picker_->addItem(QString::fromStdString(title));
    // Connected after the items are added: the first item moves the current index from -1 to 0,
    // which would otherwise be reported as a choice.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int position) {
        // The position is -1 when the box has no current entry, and the action itself may be
        // unset.
        if (!updating_ && position >= 0 && actions_.choose) actions_.choose(position);
    });
    title_ = styledLabel(QString(), LabelStyle{.text = TextStyle::callout, .weight = QFont::Medium}, header);
    position_ = styledLabel(QString(), TextStyle::caption, SystemColor::secondaryText, header);
    metadataLabel_ = styledLabel(QString(), TextStyle::caption, SystemColor::secondaryText, header);
    metadataLabel_->setMinimumWidth(0);
    // The label's text has no say in the header's width; the label takes what its stretch of 1
    // leaves over. Otherwise a long line would push the pane wider instead of being cut by
    // fitMetadata().
    metadataLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mirror_ = new QToolButton(header);
    mirror_->setCheckable(true);
    mirror_->setIcon(symbols::icon("arrow.left.and.right.righttriangle.left.righttriangle.right"));
    mirror_->setToolTip(
        plainToolTip(QStringLiteral("Mirror this image left–right (useful when comparing left and right sides)")));
    mirror_->setAccessibleName(QStringLiteral("Mirror image left to right"));
    connect(mirror_, &QToolButton::toggled, this, [this](bool on) {
        if (!updating_ && actions_.mirror) actions_.mirror(on);
    });
    row->addWidget(letter_);
    row->addWidget(picker_);
    row->addWidget(title_);
    row->addWidget(position_);
    row->addWidget(metadataLabel_, 1);
    row->addWidget(mirror_);
    column->addWidget(header);

    canvas_ = new ImageCanvas(index == 0, this, decoder);
    column->addWidget(canvas_, 1);
    // A child of the canvas outside any layout, so it floats over the picture and is placed by
    // hand.
    mirroredBadge_ = new MirroredBadge(canvas_);
    mirroredBadge_->move(8, 8);
    mirroredBadge_->hide();
    outline_ = new PaneOutline(this);
    outline_->hide();
}

void RadiographPane::show(const RadiographState& state, const std::optional<std::filesystem::path>& file,
                          const exportinfo::Entries& info) {
    // setCurrentIndex() and setChecked() below emit the same signals as a user's action. Without
    // the flag a refresh would call the actions, which could lead straight back here.
    updating_ = true;
    const int position = state.shownPosition(index_);
    const std::string path = state.file(index_);
    const QString title = QString::fromStdString(path.empty() ? std::string() : zelt::ImageStack::imageTitle(path));
    // The header has two forms: letter and picker while comparing, title and position text for a
    // single picture.
    letter_->setVisible(state.compare);
    picker_->setVisible(state.compare);
    title_->setVisible(!state.compare);
    position_->setVisible(!state.compare);
    const bool active = state.activePane == index_;
    const QColor circle = active ? look::color(SystemColor::accent) : QColor(142, 142, 147);
    // A radius of 8 on the label's fixed 16 × 16 makes a circle, in the accent colour for the
    // active pane and grey for the other.
    letter_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px; }").arg(circle.name()));
    // Without files there is no position to select, so the picker is left as it is.
    if (!state.files.empty()) picker_->setCurrentIndex(position);
    title_->setText(title);
    position_->setText(QString::fromStdString(state.positionText()));
    metadata_ = path.empty() ? std::string() : exportinfo::metadataLine(info, path);
    // The tool tip has the whole line, also when the label has room for only part of it or none.
    metadataLabel_->setToolTip(metadata_.empty() ? QString() : plainToolTip(QString::fromStdString(metadata_)));
    mirror_->setChecked(state.flipped[std::size_t(index_)]);
    mirroredBadge_->setVisible(state.flipped[std::size_t(index_)]);
    // One pane alone needs no mark of being active, so the outline is for comparing only.
    outline_->setVisible(state.compare && active);
    // Siblings are drawn in stacking order; on top, the outline is not covered by the header or
    // the canvas.
    outline_->raise();
    canvas_->setAccessibleName(title + QStringLiteral(", ") +
                               QString::fromStdString(state.zoomText[std::size_t(index_)]));
    // The canvas gets all its inputs in one call, also when there is no file.
    canvas_->update(CanvasInputs{.file = file,
                                 .adjustment = state.adjustment,
                                 .mirrored = state.flipped[std::size_t(index_)],
                                 .command = state.command,
                                 .isActive = active});
    updating_ = false;
    // Runs after metadata_ has its new value, since the label's text is derived from it.
    fitMetadata();
}

QString RadiographPane::metadataShown() const { return metadataLabel_->text(); }
QString RadiographPane::metadataToolTip() const { return metadataLabel_->toolTip(); }
// isHidden() tells whether the badge itself was hidden. isVisible() would also be false while the
// window is not shown yet.
bool RadiographPane::mirroredWarningShown() const { return !mirroredBadge_->isHidden(); }

void RadiographPane::fitMetadata() {
    const QFontMetrics metrics(metadataLabel_->font());
    const int room = metadataLabel_->width();
    // Starts from the full metadata_ and not from the label's present text, so a part dropped in a
    // narrow pane returns when the pane widens. The test measures each candidate in the label's
    // own font against its present width.
    metadataLabel_->setText(QString::fromStdString(exportinfo::fitted(metadata_, [&](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text)) <= room;
    })));
}

bool RadiographPane::outlined() const { return !outline_->isHidden(); }

void RadiographPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The outline is in no layout, so it has to follow the pane's size here. It covers the header
    // as well as the canvas.
    outline_->setGeometry(rect());
    // The room for the metadata changes with the pane, so the line is fitted again.
    fitMetadata();
}

}  // namespace zeltara
