#include "Zeltara/Shell/MainWindow.hpp"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QProgressBar>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"
#include "Zeltara/Shell/CommandPalette.hpp"
#include "Zeltara/Shell/DiskAccessBanner.hpp"
#include "Zeltara/Shell/MenuBar.hpp"
#include "Zeltara/Shell/OpenErrorPage.hpp"
#include "Zeltara/Shell/OpenGLComposition.hpp"
#include "Zeltara/Shell/PaletteOverlay.hpp"
#include "Zeltara/Shell/ScreenHost.hpp"
#include "Zeltara/Shell/ScreenTable.hpp"
#include "Zeltara/Shell/ScreenToolbar.hpp"
#include "Zeltara/Shell/SheetLaunchRequests.hpp"
#include "Zeltara/Shell/SheetPresenter.hpp"
#include "Zeltara/Shell/SheetTable.hpp"
#include "Zeltara/Shell/Sidebar.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Shared/Workspace.hpp"

namespace zeltara {
namespace {

// The centred, wrapping texts of the window's own pages; larger ones are headings.
LabelStyle pageText(double scale = 1.0, bool secondary = false) {
    return {.color = secondary ? std::optional(SystemColor::secondaryText) : std::nullopt,
            .scale = scale,
            .weight = scale > 1.0 ? std::optional(QFont::DemiBold) : std::nullopt,
            .wrap = true,
            .alignment = Qt::AlignCenter};
}

// A column of widgets centred in a page.
QWidget* centred(QWidget* parent, std::initializer_list<QWidget*> widgets, int spacing) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(spacing);
    column->addStretch();
    for (QWidget* widget : widgets) {
        widget->setParent(page);
        column->addWidget(widget, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    return page;
}

}  // namespace

MainWindow::MainWindow(AppModel& model, StandardDefaults& defaults, QWidget* parent)
    : MainWindow(model, defaults, sheetTable(), parent) {}

MainWindow::MainWindow(AppModel& model, StandardDefaults& defaults, std::vector<SheetRow> sheets, QWidget* parent)
    : QMainWindow(parent), model_(model), defaults_(defaults) {
    // The screens and sheets the window has, before anything asks for them.
    model_.screens = screenFacts();
    sheets_ = new SheetPresenter(model_, *this, std::move(sheets));
    // "Open", "Open Folder", "Show in File Manager" with nothing on the system to do it: an alert.
    workspace::setRefusalHandler([window = QPointer<MainWindow>(this)](const std::string& message) {
        if (window) window->model_.alertMessage = message;
    });
    setMinimumSize(kMinimumSize);
    installMenus(*this, model_);

    content_ = new QStackedWidget(this);
    // Holds a fresh welcome flow each time the model asks for one.
    welcome_ = new QStackedWidget(content_);
    split_ = new QSplitter(Qt::Horizontal, content_);
    split_->setChildrenCollapsible(true);
    split_->setHandleWidth(1);
    sidebar_ = new Sidebar(model_, split_);
    split_->addWidget(sidebar_);
    split_->addWidget(buildDetail());
    split_->setStretchFactor(1, 1);
    split_->setCollapsible(1, false);
    const bool hidden = flagOf(defaults_, keys::sidebarHidden);
    split_->setSizes({hidden ? 0 : 210, windowsize::standard.width() - 210});
    connect(split_, &QSplitter::splitterMoved, this, [this] {
        defaults_.setBoolean(keys::sidebarHidden.name, split_->sizes().value(0) == 0);
    });
    content_->addWidget(welcome_);
    content_->addWidget(split_);
    setCentralWidget(content_);
    toolbar_ = buildToolbar();

    model_.showWelcome.onChange(this, [this] {
        showContent();
        showTitle();
    });
    model_.loadError.onChange(this, [this] { showState(); });
    model_.databaseDamaged.onChange(this, [this] { showState(); });
    model_.isOpening.onChange(this, [this] { showState(); });
    model_.isWaitingForOtherRun.onChange(this, [this] { showState(); });
    model_.selection.onChange(this, [this] {
        showTitle();
        // The chosen screen cannot show while the error page does: the page keeps the keys.
        if (state_->currentWidget() == errorPage_) errorPage_->takeFocus();
    });
    showContent();
    showState();
    showTitle();
    requestSheetsFromLaunchArguments(model_, *this);
    composeThroughOpenGL(*this);
    // The standard size, or the user's own, only where the screen has room for it; sized last,
    // as showing the menus and the toolbar adds their height to the window.
    const QScreen* screen = QGuiApplication::primaryScreen();
    resize(windowsize::first(screen ? screen->availableGeometry() : QRect(),
                             windowsize::parse(textOf(defaults_, keys::mainWindowSize))));
}

CommandPalette& MainWindow::palette() const { return overlay_->palette(); }

void MainWindow::rememberSize() {
    if (isMaximized() || isFullScreen()) return;
    defaults_.set(keys::mainWindowSize.name, windowsize::text(size()));
}

QWidget* MainWindow::buildDetail() {
    auto* detail = new QWidget(split_);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new DiskAccessBanner(model_, detail));

    state_ = new QStackedWidget(detail);
    errorPage_ = new OpenErrorPage(model_, state_);
    auto* spinner = new QProgressBar;
    spinner->setRange(0, 0);
    spinner->setFixedWidth(160);
    spinner->setTextVisible(false);
    // No system prompt asks for folder access here, so the hint about one is left out.
    openingText_ = styledLabel(QString(), pageText(1.0, true));
    openingText_->setFixedWidth(520);  // as the error's text, for the same reason
    openingPage_ = centred(state_, {spinner, openingText_}, 12);
    host_ = new ScreenHost(model_, buildScreen, state_);
    state_->addWidget(errorPage_);
    state_->addWidget(openingPage_);
    state_->addWidget(host_);
    column->addWidget(state_, 1);

    overlay_ = new PaletteOverlay(model_, detail);
    return detail;
}

QToolBar* MainWindow::buildToolbar() {
    auto* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("mainToolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    auto* jump = new QToolButton(bar);
    jump->setText(QStringLiteral("Jump to…  Ctrl+K"));
    jump->setIcon(symbols::icon("magnifyingglass"));
    jump->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    jump->setAutoRaise(true);
    jump->setToolTip(QStringLiteral("Jump to any screen, measurement, document or imaging study — or type a question (Ctrl+K)"));
    connect(jump, &QToolButton::clicked, this, [this] { model_.showPalette = !model_.showPalette(); });
    bar->addWidget(jump);
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addWidget(new ScreenToolbar(model_, defaults_, bar));
    return bar;
}

void MainWindow::showContent() {
    const bool welcome = model_.showWelcome();
    if (welcome && welcome_->count() == 0) {
        replaceContent(*welcome_, buildWelcome(model_));
    } else if (!welcome) {
        // The focus leaves the ended flow for the sidebar; left to itself it would move to the
        // first control of the screen in front, which its scroll area would scroll to.
        if (QWidget* focused = QApplication::focusWidget(); focused && welcome_->isAncestorOf(focused)) {
            focused->clearFocus();
            content_->setCurrentWidget(split_);
            sidebar_->setFocus(Qt::OtherFocusReason);
        }
        // The flow is over: the next request starts a new one from its first state.
        while (welcome_->count() > 0) {
            QWidget* old = welcome_->widget(0);
            welcome_->removeWidget(old);
            old->deleteLater();
        }
    }
    content_->setCurrentWidget(welcome ? welcome_ : static_cast<QWidget*>(split_));
    toolbar_->setVisible(!welcome);
}

void MainWindow::takeHandedFiles(const std::vector<std::string>& files) {
    const bool backup = openHandedBackup(model_, files);
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    // Raised after the main window, whether it opened just now or was open behind it.
    QDialog* sheet = backup ? sheets_->sheet("backup") : nullptr;
    if (!sheet) return;
    sheet->raise();
    sheet->activateWindow();
}

void MainWindow::showState() {
    // Hidden behind the error page, a screen still takes the focus it is given (Ask gives its
    // field the focus whenever it is chosen) and with it the keys meant for the page: disabled,
    // none of its widgets can take it.
    host_->setEnabled(!model_.loadError());
    if (const auto& error = model_.loadError()) {
        state_->setCurrentWidget(errorPage_);
        errorPage_->showError(*error, model_.databaseDamaged());
    } else if (model_.isOpening()) {
        openingText_->setText(model_.isWaitingForOtherRun()
                                  ? QStringLiteral("Waiting for another Zelt run to finish with this library…")
                                  : QStringLiteral("Opening your records…"));
        state_->setCurrentWidget(openingPage_);
    } else {
        state_->setCurrentWidget(host_);
    }
}

void MainWindow::showTitle() {
    // The flow stands in for the whole window, screens and sidebar alike.
    if (model_.showWelcome()) {
        setWindowTitle(QStringLiteral("Welcome to Zelt"));
        return;
    }
    const std::string_view title = screenRow(model_.selection().value_or(SidebarItem::dashboard)).title;
    setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

}  // namespace zeltara
