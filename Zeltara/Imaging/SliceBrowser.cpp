/*
 * Paging state lives in stackID_ and index_. The buttons, arrow keys, drags and the slider all end
 * in setIndex(), which stores the index, starts a decode through load() and brings the controls
 * into line through refresh(). A finished decode returns to shown(), which puts the picture in the
 * area and queues its neighbours. Background jobs read none of the widget's own fields: load()
 * copies the chosen stack and index into the mutex-guarded Position, and each job compares itself
 * with that copy before it decodes.
 */
#include "Zeltara/Imaging/SliceBrowser.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/Imaging/SliceArea.hpp"
#include "Zeltara/Imaging/SliceRules.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/ImageDecoder.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"

namespace zeltara {

namespace {

// The button carries an icon and no text, so the accessible name is what a screen reader has to
// announce.
QToolButton* symbolButton(const char* symbol, const QString& tip, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(symbols::icon(symbol));
    button->setToolTip(plainToolTip(tip));
    button->setAccessibleName(name);
    return button;
}

}  // namespace

// Decodes nothing: stackID_ is still empty here, and showEvent() chooses the series. Until then
// stack() falls back to the first stack, so the controls already describe that one at index 0.
SliceBrowser::SliceBrowser(AppModel& model, std::vector<zelt::ImageStack> stacks, QWidget* parent,
                           ImageDecoder* decoder)
    : QWidget(parent), model_(model), stacks_(std::move(stacks)), decoder_(decoder ? *decoder : ImageDecoder::shared()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    picker_ = new QComboBox(this);
    picker_->setAccessibleName(QStringLiteral("Series"));
    picker_->setMaximumWidth(440);
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto& stack : stacks_) {
        // The id is the stack's folder, whose name is bytes that need not be UTF-8.
        picker_->addItem(QString::fromStdString(slices::pickerTitle(stack)), QByteArray::fromStdString(stack.id()));
    }
    // Connected after the items are in. The first item added to an empty combo box becomes current
    // and signals it, which would run chooseStack() before the area and slider exist. Row −1 means
    // that nothing is selected.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (!refreshing_ && row >= 0) chooseStack(picker_->itemData(row).toByteArray().toStdString());
    });
    header->addWidget(picker_);
    header->addStretch(1);
    previous_ = symbolButton("chevron.left", QStringLiteral("Previous slice (←)"), QStringLiteral("Previous slice"), this);
    counter_ = styledLabel(QString(), TextStyle::body, SystemColor::secondaryText, this);
    counter_->setFont(look::tabularDigits(counter_->font()));
    counter_->setMinimumWidth(60);
    counter_->setAlignment(Qt::AlignCenter);
    next_ = symbolButton("chevron.right", QStringLiteral("Next slice (→)"), QStringLiteral("Next slice"), this);
    open_ = symbolButton("arrow.up.forward.app", QString::fromUtf8(slices::openTip), QString::fromUtf8(slices::openTip),
                         this);
    connect(previous_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { step(1); });
    connect(open_, &QToolButton::clicked, this, [this] { openSlice(); });
    for (QWidget* control : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(counter_),
                             static_cast<QWidget*>(next_), static_cast<QWidget*>(open_)}) {
        header->addWidget(control);
    }
    column->addLayout(header);

    area_ = new SliceArea(this);
    // A drag over a single slice or none is ignored outright. Arrow keys go on to step(), which
    // keeps the index within the series.
    area_->onStep([this](int delta, bool fromDrag) {
        const auto* chosen = stack();
        if (fromDrag && (!chosen || chosen->files.size() < 2)) return;
        step(delta);
    });
    column->addWidget(area_, 1);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setAccessibleName(QStringLiteral("Slice"));
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    // refresh() moves the slider too. Without the guard, going from slice index 120 of 240 to a
    // 10-slice series would clamp the slider to 9 and report that as the user's choice, in place
    // of the middle index 5.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!refreshing_) setIndex(value);
    });
    column->addWidget(slider_);
    column->addWidget(styledLabel(QString::fromUtf8(slices::caption),
                                  LabelStyle{.text = TextStyle::caption, .color = SystemColor::secondaryText, .wrap = true},
                                  this));
    refresh();
}

const zelt::ImageStack* SliceBrowser::stack() const { return slices::chosenStack(stacks_, stackID_); }

void SliceBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Without stacks the default id is empty and equals stackID_, so chooseStack() returns at once
    // and nothing is loaded.
    chooseStack(slices::defaultStackID(stacks_));
    // Arrow keys are handled by the area, so it takes the focus for them to work without a click
    // first.
    area_->setFocus(Qt::OtherFocusReason);
}

// Choosing the current series again keeps the slice it is on. Another one opens in its middle: 240
// files give index 120, shown as "121 / 240". Both fields must be set before load(), which
// publishes them to the jobs.
void SliceBrowser::chooseStack(const std::string& id) {
    if (id == stackID_) return;
    stackID_ = id;
    const auto* chosen = stack();
    index_ = slices::middleIndex(chosen ? int(chosen->files.size()) : 0);
    load();
    refresh();
}

// At either end the clamped index equals index_, so setIndex() returns without a new decode: from
// 239 of 240 slices, +1 stays at 239.
void SliceBrowser::step(int delta) {
    const auto* chosen = stack();
    if (!chosen) return;
    setIndex(slices::stepped(index_, delta, int(chosen->files.size())));
}

// The index is stored as given, not clamped. One outside the series finds no file, and load() then
// empties the picture area.
void SliceBrowser::setIndex(int index) {
    if (index == index_) return;
    index_ = index;
    load();
    refresh();
}

// Files are kept relative to the library root, so without an open library there is no path. The
// range check also serves preDecode(), which asks for −1 at the first slice and for the file count
// at the last.
std::optional<std::filesystem::path> SliceBrowser::sliceFile(int index) const {
    const auto* chosen = stack();
    const auto library = model_.library();
    if (!chosen || !library || index < 0 || index >= int(chosen->files.size())) return std::nullopt;
    return library->paths().root() / chosen->files[std::size_t(index)];
}

void SliceBrowser::load() {
    {
        // Published before the file is looked up, so that even when there is nothing to show, jobs
        // queued for the earlier position find themselves out of date.
        std::lock_guard lock(position_->mutex);
        position_->stack = stackID_;
        position_->index = index_;
    }
    const auto file = sliceFile(index_);
    if (!file) {
        area_->setImage(QImage());
        return;
    }
    const int shown = index_;
    const std::string id = stackID_;
    // The job holds Position by shared pointer, so it can still lock and compare if the browser is
    // gone when it runs. The decoder is held by plain address and has to outlive the job. The long
    // side is measured here because it needs the widget.
    runInBackground(
        this,
        [position = position_, id, shown, file = *file, longSide = ImageDecoder::screenLongSide(*this),
         decoder = &decoder_]() -> DecodeOutcome {
            {
                // Paged past before this decode began: dropped, like an ahead-decode.
                std::lock_guard lock(position->mutex);
                if (position->stack != id || position->index != shown) {
                    ++position->dropped;
                    throw zelt::Cancelled();
                }
            }
            // The lock is already released, so paging on the main thread does not wait for a
            // decode to finish.
            return decoder->decode(file, longSide);
        },
        [this, shown, id](DecodeOutcome decoded) { this->shown(shown, id, decoded); }, JobPriority::visible);
}

// The second check on a slice: a decode that had begun before the user paged on still runs to its
// end. If slice 5 finishes while index_ is 6, its result is discarded here.
void SliceBrowser::shown(int index, const std::string& id, const DecodeOutcome& decoded) {
    if (index_ != index || stackID_ != id) return;  // overtaken: neither shown nor decoded ahead
    area_->setImage(decoded.picture ? decoded.picture->image : QImage(), QString::fromStdString(decoded.refusal));
    preDecode(index + 1);
    preDecode(index - 1);
}

void SliceBrowser::preDecode(int index) {
    const auto file = sliceFile(index);
    if (!file) return;
    // Counts what is queued, including jobs that are dropped later; a neighbour beyond either end
    // has no file and is not counted.
    ++aheadStarted_;
    const int longSide = ImageDecoder::screenLongSide(*this);
    runInBackground(
        this,
        [position = position_, stack = stackID_, index, file = *file, longSide, decoder = &decoder_] {
            {
                std::lock_guard lock(position->mutex);
                // Judged by the position when the job runs, not when it was queued. Slice 13,
                // queued while 12 was shown, still counts once 14 is shown, but is dropped once 13
                // itself is shown, as load() has queued that decode already.
                if (position->stack != stack || !slices::isNeighbour(index, position->index)) {
                    ++position->dropped;
                    return;
                }
            }
            // Nothing is handed back to the browser; load() asks the same decoder for the same
            // file when the user gets there.
            decoder->image(file, longSide);
        },
        [] {}, JobPriority::background);
}

int SliceBrowser::decodesDropped() const {
    // Jobs raise this count on their own threads, hence the lock. aheadStarted_ changes on the
    // main thread only and needs none.
    std::lock_guard lock(position_->mutex);
    return position_->dropped;
}

void SliceBrowser::openSlice() const {
    if (const auto file = sliceFile(index_)) workspace::open(*file);
}

void SliceBrowser::refresh() {
    // Setting the picker and slider below emits their change signals; while this is set, their
    // handlers ignore them.
    refreshing_ = true;
    const auto* chosen = stack();
    const int count = chosen ? int(chosen->files.size()) : 0;
    for (int row = 0; row < picker_->count(); ++row) {
        // Compared with the resolved stack rather than stackID_, so the fallback to the first
        // stack shows in the picker too.
        if (chosen && picker_->itemData(row).toByteArray().toStdString() == chosen->id()) picker_->setCurrentIndex(row);
    }
    for (QWidget* control : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(counter_),
                             static_cast<QWidget*>(next_), static_cast<QWidget*>(open_)}) {
        control->setVisible(chosen != nullptr);
    }
    previous_->setEnabled(index_ > 0);
    next_->setEnabled(index_ < count - 1);
    counter_->setText(QString::fromStdString(slices::counterText(index_, count)));
    slider_->setVisible(count >= 2);
    // The range goes first because a slider clamps its value to the current range: 120 set while
    // the range still ended at 9 would become 9. Without slices the range is 0 to 0.
    slider_->setRange(0, std::max(0, count - 1));
    slider_->setValue(index_);
    area_->setAccessibleName(QString::fromStdString(slices::accessibleName(index_, chosen)));
    refreshing_ = false;
}

}  // namespace zeltara
