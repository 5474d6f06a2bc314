#include "Zeltara/Shell/OpenErrorPage.hpp"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <string>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/DamagedDatabaseTexts.hpp"
#include "Zeltara/Views/ActionTitle.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara {
namespace {

// Centred, a wrapping label is laid out at its narrow hint and cut to the height its text takes
// at the page's width: one width for every text of the page.
constexpr int errorTextWidth = 520;

QLabel* errorPageText(double scale, bool secondary) {
    QLabel* label = styledLabel(QString(), {.color = secondary ? std::optional(SystemColor::secondaryText) : std::nullopt,
                                            .scale = scale,
                                            .weight = scale > 1.0 ? std::optional(QFont::DemiBold) : std::nullopt,
                                            .wrap = true,
                                            .alignment = Qt::AlignCenter});
    label->setFixedWidth(errorTextWidth);
    return label;
}

// A centred label keeps the height of its hint at the time it was laid out, which cuts a text
// that wraps onto more lines: each text is given the height its lines take.
void setPageText(QLabel& label, const QString& text) {
    label.setText(text);
    label.setFixedHeight(label.heightForWidth(errorTextWidth));
}

// A failure names the data folder last: it starts a line of its own rather than being broken
// after its first "/".
QString folderOnItsOwnLine(const std::string& failure) {
    std::string shown = failure;
    if (const std::size_t at = shown.find(" /"); at != std::string::npos) shown[at] = '\n';
    return qt(shown);
}

}  // namespace

OpenErrorPage::OpenErrorPage(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("openErrorPage"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addStretch();
    QLabel* title = errorPageText(1.4, false);
    setPageText(*title, QStringLiteral("Could not open the library"));
    text_ = errorPageText(1.0, true);
    rebuild_ = new QPushButton(actionTitle(texts::rebuildAction), this);
    rebuild_->setObjectName(QStringLiteral("rebuildDamagedIndex"));
    buttons::makeProminent(*rebuild_);
    connect(rebuild_, &QPushButton::clicked, this, [this] { confirm(); });
    // Outside a dialog a button takes only Space; the focused action takes Return as well.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        new QShortcut(QKeySequence(key), rebuild_, rebuild_, &QPushButton::click, Qt::WidgetShortcut);
    failure_ = errorPageText(1.0, false);
    failure_->setObjectName(QStringLiteral("setAsideFailure"));
    look::setTextColor(*failure_, SystemColor::red);
    failure_->hide();
    QLabel* icon = symbolLabel("exclamationmark.triangle", 48, this);
    for (QWidget* widget : std::initializer_list<QWidget*>{icon, title, text_, rebuild_, failure_})
        column->addWidget(widget, 0, Qt::AlignHCenter);
    column->addStretch();
}

void OpenErrorPage::showError(const std::string& error, bool damaged) {
    setPageText(*text_, qt(error));
    rebuild_->setVisible(damaged);
    rebuild_->setEnabled(!working_);
    if (!damaged) {
        failure_->hide();
        closeConfirmation();
    }
    takeFocus();
}

void OpenErrorPage::takeFocus() {
    if (!rebuild_->isHidden()) rebuild_->setFocus(Qt::OtherFocusReason);
}

void OpenErrorPage::confirm() {
    // A second Return that came before the box took the keyboard asks nothing more.
    if (working_ || confirmation_) return;
    // A short title: the question, in the text, would be cut in the title bar.
    auto* box = new QMessageBox(QMessageBox::Question, qt(texts::rebuildConfirmButton), qt(texts::rebuildQuestion),
                                QMessageBox::NoButton, window());
    box->setObjectName(QStringLiteral("rebuildConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(qt(texts::rebuildExplanation(model_.databaseMovedAway())));
    QPushButton* rebuild = box->addButton(actionTitle(texts::rebuildConfirmButton), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Nothing is deleted: the rebuild the user asked for is the default; Escape cancels.
    box->setDefaultButton(rebuild);
    box->setEscapeButton(cancel);
    connect(rebuild, &QPushButton::clicked, this, [this] { setAside(); });
    // Answered or cancelled, it is gone at once, whenever its deletion comes.
    connect(box, &QDialog::finished, this, [this, box] {
        if (confirmation_ == box) confirmation_ = nullptr;
    });
    confirmation_ = box;
    box->open();
}

void OpenErrorPage::closeConfirmation() {
    if (confirmation_) confirmation_->close();
    confirmation_ = nullptr;
}

void OpenErrorPage::setAside() {
    if (working_) return;
    closeConfirmation();
    working_ = true;
    rebuild_->setEnabled(false);
    failure_->hide();
    model_.setAsideDamagedDatabase(this, [this](const std::optional<std::string>& failure) {
        working_ = false;
        rebuild_->setEnabled(true);
        if (!failure) return;
        setPageText(*failure_, folderOnItsOwnLine(*failure));
        failure_->show();
        rebuild_->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace zeltara
