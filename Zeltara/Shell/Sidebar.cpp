/*
 * Shows the list of screens with a count on one row, a tool row and a strip for background
 * activity, and keeps them in step with the model. The constructor builds the widgets once; after
 * that, model signals call the show methods, each of which works out its part afresh from the
 * model. The user's choice travels the other way, from the list's current item into
 * `model_.selection`, and `updating_` keeps the two directions from feeding each other. Data roles
 * on the list items tell the handlers what a row leads to and tell the delegate which badge to
 * draw.
 */
#include "Zeltara/Shell/Sidebar.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shell/ScreenTable.hpp"
#include "Zeltara/Views/ClampedLabel.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara {
namespace {

// A row with `screenRole` leads to a screen and one with `toolRole` opens a tool. Headings carry
// neither, which is how the handlers come to ignore them.
constexpr int screenRole = Qt::UserRole + 1;
constexpr int badgeRole = Qt::UserRole + 2;
constexpr int toolRole = Qt::UserRole + 3;

// Draws the row and, where it carries one, the count as a rounded badge at the right edge.
class BadgeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in three layers: the style's row without its icon, then the icon, then the badge. A
    // row without badge text stops after the second.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The icon is drawn here: the style would draw a selected row's icon in its selected
        // mode, dark with a block of the highlight behind it. On the selection it takes the
        // selection's text colour.
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QIcon icon = row.icon;
        const QRect iconRect = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &row, widget);
        // Only the icon is emptied. The option still says that the row has a decoration, so the
        // style keeps the space for it and the title does not shift left.
        row.icon = QIcon();
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget);
        if (!icon.isNull()) {
            const bool chosen = option.state & QStyle::State_Selected;
            const int size = std::min(iconRect.width(), iconRect.height());
            const QPixmap pixmap = chosen ? symbols::tinted(icon, size, QColor(Qt::white)) : icon.pixmap(size, size);
            painter->drawPixmap(QRect(iconRect.topLeft(), QSize(size, size)), pixmap);
        }
        const QString badge = index.data(badgeRole).toString();
        if (badge.isEmpty()) return;
        // The painter is shared with the rows drawn next, so the font, pen, brush and antialiasing
        // set for the badge must be undone by the restore() at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QFont font = option.font;
        font.setPointSizeF(font.pointSizeF() * 0.85);
        painter->setFont(font);
        // Six pixels on each side of the text, but never narrower than 20. Text 7 pixels wide
        // would give 19 and becomes 20; text 21 pixels wide gives 33.
        const int width = std::max(20, painter->fontMetrics().horizontalAdvance(badge) + 12);
        // Placed from the row's right edge: with right() at 199 and a width of 33 the badge starts
        // at 158. Its height of 18 is twice the corner radius of 9 used below, which makes the
        // ends round; change them together.
        const QRect pill(option.rect.right() - width - 8, option.rect.center().y() - 9, width, 18);
        const bool selected = option.state & QStyle::State_Selected;
        QColor back = selected ? QColor(255, 255, 255, 70) : look::color(SystemColor::separator);
        painter->setPen(Qt::NoPen);
        painter->setBrush(back);
        painter->drawRoundedRect(pill, 9, 9);
        painter->setPen(selected ? QColor(Qt::white) : option.palette.color(QPalette::Text));
        painter->drawText(pill, Qt::AlignCenter, badge);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The headings' own hint of 30 comes back from the base class and is kept; lower rows are
        // raised to 28.
        size.setHeight(std::max(size.height(), 28));
        return size;
    }
};

}  // namespace

Sidebar::Sidebar(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(190);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, look::color(SystemColor::sidebar));
    background.setColor(QPalette::Base, look::color(SystemColor::sidebar));
    setPalette(background);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    list_ = new QTreeWidget(this);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    // Without indentation or branch marks the headings and screens line up as one flat list; all
    // of them are top-level items, which showSelection relies on.
    list_->setIndentation(0);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setItemDelegate(new BadgeDelegate(list_));
    list_->setIconSize(QSize(18, 18));
    list_->setFocusPolicy(Qt::StrongFocus);
    // Giving the sidebar the focus puts it in the list, so the arrow keys work at once.
    setFocusProxy(list_);
    list_->setStyleSheet(
        QStringLiteral("QTreeWidget { background: transparent; } QTreeWidget::item { padding-left: 6px; "
                       "border-radius: 6px; } QTreeWidget::item:selected { background: %1; color: white; }")
            .arg(look::color(SystemColor::accent).name()));
    auto* inset = new QVBoxLayout;
    inset->setContentsMargins(8, 0, 8, 0);
    inset->addWidget(list_);
    column->addLayout(inset, 1);

    const auto section = [this](const QString& title) {
        auto* header = new QTreeWidgetItem(list_, QStringList{title});
        // Enabled but not selectable: a heading keeps its normal look and cannot be chosen.
        header->setFlags(Qt::ItemIsEnabled);
        QFont font = list_->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        font.setWeight(QFont::DemiBold);
        header->setFont(0, font);
        header->setForeground(0, look::color(SystemColor::secondaryText));
        header->setSizeHint(0, QSize(0, 30));
    };
    // Adds the screens of one section in the order of the screen table and remembers the
    // processing row. The table must hold that row in one of the two sections, because showCounts
    // and inboxBadge use `inbox_` without a check.
    const auto rows = [this](SidebarSection wanted) {
        for (const ScreenRow& screen : screenTable()) {
            if (screen.section != wanted) continue;
            auto* item = new QTreeWidgetItem(list_, QStringList{qt(screen.title)});
            item->setIcon(0, symbols::icon(screen.icon));
            item->setData(0, screenRole, static_cast<int>(screen.item));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (screen.item == SidebarItem::processing) inbox_ = item;
        }
    };
    section(QStringLiteral("Health"));
    rows(SidebarSection::health);
    section(QStringLiteral("Records"));
    rows(SidebarSection::records);
    section(QStringLiteral("Tools"));
    tool_ = new QTreeWidgetItem(list_, QStringList{QStringLiteral("Doctor Visit Summary")});
    tool_->setIcon(0, symbols::icon("doc.richtext"));
    tool_->setToolTip(0, QStringLiteral("One-page summary to print or save as PDF (Shift+Ctrl+D)"));
    tool_->setData(0, toolRole, true);

    // The tool row is not selectable, so it reacts to a click rather than to the selection, and
    // the current screen stays as it is. Setting the flag is all that happens here; the sheet
    // table's "visitSummary" row answers it.
    connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item->data(0, toolRole).toBool() && (item->flags() & Qt::ItemIsEnabled)) model_.showVisitSummary = true;
    });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // showSelection moves the current item itself, and that must not be written back to the
        // model. The item is null when the list's current item is cleared.
        if (updating_ || !item) return;
        const QVariant screen = item->data(0, screenRole);
        if (screen.isValid()) model_.selection = static_cast<SidebarItem>(screen.toInt());
    });

    strip_ = new QWidget(this);
    strip_->setObjectName(QStringLiteral("activityStrip"));
    strip_->setStyleSheet(
        QStringLiteral("#activityStrip { background: %1; border-top: 1px solid %2; }")
            .arg(look::color(SystemColor::barBackground).name(), look::color(SystemColor::separator).name()));
    auto* stripRow = new QHBoxLayout(strip_);
    stripRow->setContentsMargins(10, 10, 10, 10);
    stripRow->setSpacing(8);
    auto* spinner = new QProgressBar(strip_);
    // An empty range makes the bar a busy indicator, as the activity has no known length.
    spinner->setRange(0, 0);
    spinner->setFixedSize(16, 6);
    spinner->setTextVisible(false);
    // Two lines at most: a long file name is cut with an ellipsis rather than cut in half.
    activity_ = new ClampedLabel(QString(), 2, strip_);
    activity_->setObjectName(QStringLiteral("activityText"));
    QFont caption = activity_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    activity_->setFont(caption);
    activity_->setStyleSheet(QStringLiteral("color: %1;").arg(look::color(SystemColor::secondaryText).name()));
    stripRow->addWidget(spinner, 0, Qt::AlignVCenter);
    stripRow->addWidget(activity_, 1);
    column->addWidget(strip_);

    model_.selection.onChange(this, [this] { showSelection(); });
    // All three fields enter the count: the documents and exports are added up, and a load error
    // forces it to zero.
    for (const FieldSignal* signal :
         {model_.documents.signal(), model_.pendingHealthExports.signal(), model_.loadError.signal()}) {
        connect(signal, &FieldSignal::changed, this, [this] { showCounts(); });
    }
    model_.activity.onChange(this, [this] { showActivity(); });
    model_.availableSheets.onChange(this, [this] { showTools(); });
    // The signals report only later changes, so each part is filled once from the model's present
    // state. The widgets and `inbox_` must exist by now.
    showTools();
    showSelection();
    showCounts();
    showActivity();
}

// Adds the two kinds of waiting work: three waiting documents and two exports give 5.
std::int64_t Sidebar::inboxCount(const std::vector<DocRow>& documents, std::size_t waitingExports) {
    // Locked and unsupported documents wait for the user, not for processing.
    const auto count = std::count_if(documents.begin(), documents.end(),
                                     [](const DocRow& row) { return AppModel::waitsToBeProcessed(row); });
    return static_cast<std::int64_t>(count) + static_cast<std::int64_t>(waitingExports);
}

QString Sidebar::inboxBadge() const { return inbox_->data(0, badgeRole).toString(); }

void Sidebar::showSelection() {
    updating_ = true;
    const auto selection = model_.selection();
    list_->clearSelection();
    // Clearing the current item matters when the model has no selection: a later click on the row
    // that was current before then counts as a change and reaches the model.
    list_->setCurrentItem(nullptr);
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        const QVariant screen = item->data(0, screenRole);
        if (selection && screen.isValid() && static_cast<SidebarItem>(screen.toInt()) == *selection) {
            list_->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    // An early return added above would have to reset this too, or the user's choices would no
    // longer reach the model.
    updating_ = false;
}

void Sidebar::showCounts() {
    // Beside the error page no library is open: nothing waits in it that could be processed.
    const std::int64_t count =
        model_.loadError() ? 0 : inboxCount(model_.documents(), model_.pendingHealthExports().size());
    // Zero is stored as an empty text, not as "0", so the delegate draws no badge and inboxBadge
    // returns an empty string.
    inbox_->setData(0, badgeRole, count > 0 ? QString::fromStdString(zelt::numbers::integer(count)) : QString());
}

// Runs again whenever `availableSheets` changes, because the presenter may fill in the names after
// the sidebar was built.
void Sidebar::showTools() {
    // Until the visit summary exists its row leads nowhere.
    tool_->setFlags(model_.availableSheets().count("visitSummary") ? Qt::ItemIsEnabled : Qt::NoItemFlags);
}

void Sidebar::showActivity() {
    const auto activity = model_.activity();
    strip_->setVisible(activity.has_value());
    activity_->setFullText(activity ? QString::fromStdString(*activity) : QString());
}

}  // namespace zeltara
