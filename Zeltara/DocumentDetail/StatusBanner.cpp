/*
 * Builds the strip for one BannerKind: an icon with the reason and, for the kinds that have them,
 * buttons that act on the document. The constructor hands over to build, which lays out one row,
 * except for the locked kind, where buildLocked puts a label and a group of controls into a grid.
 * Only then is grid_ set, and resizeEvent uses it to move the controls beside or below the label.
 * Changes to the library go through libraryAction, and the other buttons call the model, set its
 * fields or open the file. The row is a copy taken at construction, so the texts and actions keep
 * to that state.
 */
#include "Zeltara/DocumentDetail/StatusBanner.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

// Changes the library for the one document (AppModel::changeLibrary: in the background, a
// failure in the alert, a reload either way).
void libraryAction(AppModel& model, std::function<void(zelt::Library&)> action) {
    // The action is moved into the closure because the change runs after this call has returned.
    // It is not handed the stop token, so it cannot notice a request to stop.
    model.changeLibrary(
        [action = std::move(action)](zelt::Library& library, const std::stop_token&) { action(library); });
}

// Fixed in both directions, so that the spare width of a banner goes to its text and not to the
// buttons.
QPushButton* button(const QString& text, const QString& help, QWidget* parent) {
    auto* result = new QPushButton(actionTitle(text), parent);
    result->setToolTip(help);
    result->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return result;
}

}  // namespace

StatusBanner::StatusBanner(AppModel& model, const DocRow& row, BannerKind kind, Password password, QWidget* parent)
    : QWidget(parent), model_(model), row_(row), password_(std::move(password)), kind_(kind) {
    // Runs last because it reads model_, row_ and password_. The kind is also kept in kind_, which
    // paintEvent needs at each repaint.
    build(kind);
}

// Paints only the background; the icon, text and buttons are child widgets and are drawn on top of
// it.
void StatusBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // An imported log waits for nothing, and a table that may be one is a choice: tinted as news,
    // not as a warning.
    const bool news = kind_ == BannerKind::importedLog || kind_ == BannerKind::logImport ||
                      kind_ == BannerKind::unlocked;
    painter.setBrush(news ? look::color(SystemColor::accent, 0.10) : look::color(SystemColor::orange, 0.12));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

void StatusBanner::build(BannerKind kind) {
    // A widget holds one layout, so the locked kind must leave before the row layout below is
    // installed on the banner.
    if (kind == BannerKind::locked) {
        buildLocked();
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    const std::vector<std::string> ids{row_.id};
    // Someone else's record is aligned on its first line; the other banners are centred.
    const Qt::Alignment place = kind == BannerKind::aboutOther ? Qt::AlignTop : Qt::AlignVCenter;
    // Captures the local row and place by reference, so it may be called only while build runs.
    // The action itself is moved into the connection and lives as long as that does; with the
    // banner as context, it ends with the banner. The button is returned for callers that adjust
    // it further, as Retry does.
    const auto add = [&](const QString& text, const QString& help, std::function<void()> action) {
        QPushButton* result = button(text, help, this);
        connect(result, &QPushButton::clicked, this, std::move(action));
        row->addWidget(result, 0, place);
        return result;
    };
    // The IDs are copied twice, into the click handler and into the background change, so neither
    // depends on the banner's row still being there.
    const auto ignore = [this, ids] { libraryAction(model_, [ids](zelt::Library& l) { l.setIgnored(ids, true); }); };
    const auto openFile = [this] {
        // Does nothing while no library is open, since the row's path is joined to the library's
        // root.
        if (model_.library()) workspace::open(model_.library()->paths().root() / row_.path);
    };
    switch (kind) {
        case BannerKind::aboutOther:
            // Dereferenced without a test: this kind may be built only for a row whose aboutOther
            // is set.
            row->addWidget(iconLabel("person.2", qt(banner::aboutOtherText(*row_.aboutOther)), TextStyle::callout), 1,
                           Qt::AlignTop);
            row->addSpacing(8);
            add(QStringLiteral("It Is Mine"),
                QStringLiteral("Adds the tag “mine”: the document's data is then included like any other"), [this, ids] {
                    libraryAction(model_, [ids](zelt::Library& l) { l.addTags({"mine"}, ids); });
                });
            add(QStringLiteral("Ignore"), QStringLiteral("Keeps the file but hides it from lists, search and Ask"), ignore);
            break;
        case BannerKind::ignored:
            row->addWidget(iconLabel("eye.slash", qt(banner::ignoredText), TextStyle::callout), 1, place);
            add(QStringLiteral("Stop Ignoring"), QStringLiteral("Show the document in lists, search and Ask again"), [this, ids] {
                libraryAction(model_, [ids](zelt::Library& l) { l.setIgnored(ids, false); });
            });
            break;
        case BannerKind::duplicate: {
            // The main document may be unknown to the model. The text is then made without its
            // title, while the button below depends only on duplicateOf.
            const auto main = model_.document(row_.duplicateOf);
            const std::optional<std::string> mainTitle = main ? std::optional(main->title) : std::nullopt;
            row->addWidget(
                iconLabel("square.on.square", qt(banner::duplicateText(row_, mainTitle)), TextStyle::callout), 1,
                place);
            if (row_.duplicateOf) {
                // Copied out of the row, so the handler holds a plain ID and needs no test of the
                // optional when clicked.
                const std::string mainID = *row_.duplicateOf;
                add(QStringLiteral("Open Main Version"), QStringLiteral("Open the document this is a version of"),
                    [this, mainID] { model_.open(mainID); });
            }
            add(QStringLiteral("Not a Duplicate"), QStringLiteral("Make this an ordinary document again"), [this, ids] {
                libraryAction(model_, [ids](zelt::Library& l) { l.unmerge(ids); });
            });
            break;
        }
        case BannerKind::unsupported: {
            row->addWidget(
                iconLabel("questionmark.folder", qt(banner::unsupportedText(row_.filename)), TextStyle::callout), 1,
                place);
            // Import shows only for file names that offersImport accepts. The button changes
            // nothing itself: it puts the row into the model's tableImportDoc, as in the three
            // other cases that have it.
            if (banner::offersImport(row_.filename)) {
                add(QStringLiteral("Import…"),
                    QStringLiteral("Read this spreadsheet as a log of measurements (date + blood pressure, weight, glucose…)"),
                    [this] { model_.tableImportDoc = row_; });
            }
            add(QStringLiteral("Open"), QStringLiteral("Open in default app"), openFile);
            add(QStringLiteral("Ignore"), QStringLiteral("Keeps the file but hides it from lists, search and Ask"), ignore);
            break;
        }
        case BannerKind::logImport:
            row->addWidget(iconLabel("tablecells", qt(banner::logImportText(row_)), TextStyle::callout), 1, place);
            add(QStringLiteral("Import…"),
                QStringLiteral("Read this table as a log of measurements (date + blood pressure, weight, glucose…)"),
                [this] { model_.tableImportDoc = row_; });
            break;
        case BannerKind::importedLog:
            row->addWidget(iconLabel("tablecells", qt(banner::importedLogText), TextStyle::callout), 1, place);
            add(QStringLiteral("Import…"),
                QStringLiteral("Read the spreadsheet again after a change; what it gave before is replaced"),
                [this] { model_.tableImportDoc = row_; });
            add(QStringLiteral("Open"), QStringLiteral("Open in default app"), openFile);
            break;
        case BannerKind::failed: {
            QWidget* text = iconLabel("exclamationmark.triangle", qt(banner::failedText(row_)), TextStyle::callout);
            // Caps the message at two lines plus 2 pixels, so a long error cannot stretch the
            // banner. With a line spacing of 16 that is 16 * 2 + 2 = 34 pixels.
            text->setMaximumHeight(QFontMetrics(look::font(TextStyle::callout)).lineSpacing() * 2 + 2);
            row->addWidget(text, 1, place);
            const std::string id = row_.id;
            QPushButton* retry = add(QStringLiteral("Retry"), QStringLiteral("Process the document again"),
                                     [this, id] { model_.process({id}, {}); });
            retry->setEnabled(!model_.isProcessing());
            // A log of readings is imported whether or not the model could read it.
            if (banner::offersImport(row_.filename)) {
                add(QStringLiteral("Import…"),
                    QStringLiteral("Read this table as a log of measurements (date + blood pressure, weight, glucose…)"),
                    [this] { model_.tableImportDoc = row_; });
            }
            break;
        }
        case BannerKind::unlocked: {
            // The text was fixed when the banner was made, as `saved` is a plain string and not a
            // callback like the other Password members.
            QWidget* text = iconLabel("lock.shield", qt(password_.saved), TextStyle::callout);
            text->setObjectName(QStringLiteral("passwordSaved"));
            row->addWidget(text, 1, place);
            break;
        }
        case BannerKind::none:
        // Already handled by the return at the top; listed beside `none`, which adds nothing to
        // the row.
        case BannerKind::locked:
            break;
    }
}

// Makes the label and the controls once and keeps them in members, so that arrangeLocked can move
// the same widgets between the two arrangements without losing the typed text or the focus. The
// controls have their own row layout, so the grid handles them as one item.
void StatusBanner::buildLocked() {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(10, 8, 10, 8);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(8);
    lockLabel_ = iconLabel("lock", qt(banner::lockedText), TextStyle::callout, std::nullopt, false, this);
    lockLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    lockControls_ = new QWidget(this);
    auto* controls = new QHBoxLayout(lockControls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    field_ = new QLineEdit(lockControls_);
    field_->setEchoMode(QLineEdit::Password);
    field_->setPlaceholderText(QStringLiteral("Password"));
    field_->setToolTip(QStringLiteral("The PDF's password"));
    field_->setMinimumWidth(110);
    field_->setMaximumWidth(180);
    // Filled before textChanged is connected, so showing the stored password does not write it
    // back through `set`. For the same reason the button's first state has to be set by hand
    // below. Each Password callback may be empty and is tested before it is called.
    field_->setText(qt(password_.get ? password_.get() : std::string()));
    QPushButton* unlock = button(QStringLiteral("Unlock"), QStringLiteral("Open the PDF with this password"), lockControls_);
    unlock->setEnabled(!field_->text().isEmpty());
    connect(field_, &QLineEdit::textChanged, this, [this, unlock](const QString& text) {
        unlock->setEnabled(!text.isEmpty());
        // Handed over at each edit, as UTF-8, so the pane holds the current text before `unlock`
        // is called.
        if (password_.set) password_.set(text.toStdString());
    });
    // Shared by the Return key and the button. It passes no password: `unlock` takes none, and the
    // text has already gone out through `set`.
    const auto tryUnlock = [this] {
        if (password_.unlock) password_.unlock();
    };
    connect(field_, &QLineEdit::returnPressed, this, tryUnlock);
    connect(unlock, &QPushButton::clicked, this, tryUnlock);
    QPushButton* ignore = button(QStringLiteral("Ignore"), QStringLiteral("Keeps the file but hides it from lists, search and Ask"),
                                 lockControls_);
    const std::vector<std::string> ids{row_.id};
    connect(ignore, &QPushButton::clicked, this, [this, ids] {
        libraryAction(model_, [ids](zelt::Library& l) { l.setIgnored(ids, true); });
    });
    QPushButton* trash = button(QStringLiteral("Move to Trash…"), QStringLiteral("Move the file to the Trash"), lockControls_);
    connect(trash, &QPushButton::clicked, this, [this, ids] {
        // The targets are set before the flag, so whatever reacts to showTrashConfirm finds the
        // right IDs.
        model_.trashTargets = ids;
        model_.showTrashConfirm = true;
    });
    controls->addWidget(field_);
    controls->addWidget(unlock);
    controls->addSpacing(8);
    // Takes the spare width, which keeps the field and Unlock at the left and Ignore and Trash at
    // the right edge.
    controls->addStretch(1);
    controls->addWidget(ignore);
    controls->addWidget(trash);
    // Last, since it places the finished label and controls. wide_ starts as true, so the first
    // arrangement is the single row; resizeEvent corrects it when the width is known.
    arrangeLocked();
}

void StatusBanner::arrangeLocked() {
    // Both widgets leave their cells before they are placed again. On the first call neither is in
    // the grid yet, and removing them has no effect.
    grid_->removeWidget(lockLabel_);
    grid_->removeWidget(lockControls_);
    if (wide_) {
        // A fixed width sets minimum and maximum to 180, so the narrow branch has to set both
        // again to let the field shrink to 110.
        field_->setFixedWidth(180);
        grid_->addWidget(lockLabel_, 0, 0, Qt::AlignVCenter);
        grid_->addWidget(lockControls_, 0, 1);
        grid_->setColumnStretch(1, 1);
    } else {
        field_->setMinimumWidth(110);
        field_->setMaximumWidth(180);
        grid_->addWidget(lockLabel_, 0, 0, Qt::AlignLeft);
        grid_->addWidget(lockControls_, 1, 0);
        // Column 1 is empty in the narrow arrangement. Left at stretch 1, it would still draw
        // width away from the controls in column 0.
        grid_->setColumnStretch(1, 0);
    }
}

void StatusBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the locked banner has a grid; the other kinds are laid out by their row alone.
    if (!grid_) return;
    // The wide arrangement needs the label, the full-width field and every button side by side.
    const QMargins margins = grid_->contentsMargins();
    // The field's minimum is 180 when wide but 110 when narrow, so the narrow case adds the
    // missing 70 and both give the same threshold. With a label of 200, controls of 400 around the
    // narrow field and margins of 20, narrow needs 200 + 8 + 400 + 70 + 20 = 698, and wide needs
    // 200 + 8 + 470 + 0 + 20 = 698. With different thresholds the banner could flip back and forth
    // at one width.
    const int needed = lockLabel_->sizeHint().width() + 8 + lockControls_->minimumSizeHint().width() +
                       (180 - field_->minimumWidth()) * (wide_ ? 0 : 1) + margins.left() + margins.right();
    const bool wide = width() >= needed;
    // Rearranged only when the answer changes, so ordinary resizing leaves the grid alone.
    if (wide != wide_) {
        wide_ = wide;
        arrangeLocked();
    }
}

}  // namespace zeltara
