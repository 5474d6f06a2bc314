/*
 * Shows one of three stacked pages: a black area, a "not found" notice or the web view. refresh()
 * makes that choice afresh from the current selection, the open library and the two stored paths,
 * and it runs at construction, after setViewer and on each change of selection or library. The web
 * view is created by the first refresh that finds the file while Imaging is selected. The caption
 * is not a page of the stack but a sibling above it, placed by hand.
 */
#include "Zeltara/Imaging/ViewerHost.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Views/EmptyStateView.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/WebView.hpp"

namespace zeltara {
namespace {

// The orientation note on a translucent capsule.
class Caption final : public QWidget {
public:
    explicit Caption(QWidget* parent) : QWidget(parent) {
        // Clicks and drags on the caption go to the page beneath it, so it does not block turning
        // the model.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(look::font(TextStyle::caption));
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // Leaves 8 pixels at the left and right and 4 above and below a single line of text.
        return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 8};
    }
    static QString text() {
        return QStringLiteral("3D reconstruction made from the MRI slices for orientation \u2014 not a diagnostic image.");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF box = rect();
        // A radius of half the height makes the ends semicircles: 12 for a box 24 high.
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, look::color(SystemColor::windowBackground, 0.82));
        painter.setPen(look::color(SystemColor::text));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

ViewerHost::ViewerHost(AppModel& model, std::string studyPath, std::string relativePath, QWidget* parent)
    : QWidget(parent), model_(model), studyPath_(std::move(studyPath)), relativePath_(std::move(relativePath)) {
    setObjectName(QStringLiteral("viewerHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    black_ = new QWidget(stack_);
    // Without this a plain child widget does not paint its palette's background, and the area
    // would not be black.
    black_->setAutoFillBackground(true);
    QPalette palette = black_->palette();
    palette.setColor(QPalette::Window, Qt::black);
    black_->setPalette(palette);
    stack_->addWidget(black_);
    // Reads the member, since the parameter of nearly the same name has already been moved from.
    notFound_ = new EmptyStateView("exclamationmark.triangle", QStringLiteral("Viewer file not found"),
                                   QString::fromStdString(relativePath_), nullptr, stack_);
    stack_->addWidget(notFound_);
    caption_ = new Caption(this);
    caption_->hide();
    model_.selection.onChange(this, [this] { refresh(); });
    model_.library.onChange(this, [this] { refresh(); });
    // Comes last because refresh() uses the stack, both fixed pages and the caption.
    refresh();
}

bool ViewerHost::showsNotFound() const { return stack_->currentWidget() == notFound_; }

bool ViewerHost::showsWebView() const { return web_ && stack_->currentWidget() == web_; }

void ViewerHost::setViewer(std::string studyPath, std::string relativePath) {
    // The comparison has to come before the moves below, which leave the arguments unspecified.
    if (studyPath == studyPath_ && relativePath == relativePath_) return;
    studyPath_ = std::move(studyPath);
    relativePath_ = std::move(relativePath);
    // Updated even if the notice is not showing, so it names the right file should refresh() turn
    // to it.
    notFound_->setTexts(QStringLiteral("Viewer file not found"), QString::fromStdString(relativePath_));
    refresh();
}

void ViewerHost::refresh() {
    const auto library = model_.library();
    // With an error code, is_regular_file answers false for a path it cannot examine instead of
    // throwing.
    std::error_code error;
    const auto file = library ? std::optional(library->paths().root() / relativePath_) : std::nullopt;
    // Black is the answer while another screen is selected. Nothing is loaded then; a path set in
    // the meantime is taken up by the refresh that follows the return to Imaging.
    QWidget* shown = black_;
    if (model_.selection() != SidebarItem::imaging) {
        // Away from the screen the page stays, hidden, where it draws nothing.
    } else if (!file || !std::filesystem::is_regular_file(*file, error)) {
        shown = notFound_;
    } else {
        const QString page = QString::fromStdString(file->string());
        const QString folder = QString::fromStdString((library->paths().root() / studyPath_).string());
        if (!web_) {
            web_ = new WebView(page, stack_);
            // Set before control returns to the event loop, so the page's first request already
            // meets it: the disc's viewer reads its own folder and nothing else.
            web_->setAllowedFolder(folder);
            stack_->addWidget(web_);
        } else {
            // Reached on every refresh with the file present, also when nothing changed. No
            // comparison is made here, so keeping the loaded page is left to the web view.
            web_->setFileIn(page, folder);
        }
        shown = web_;
    }
    stack_->setCurrentWidget(shown);
    // Before the web view exists web_ is null while shown never is, so the caption stays hidden.
    caption_->setVisible(shown == web_);
    if (shown == web_) {
        caption_->raise();
        placeCaption();
    }
}

void ViewerHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCaption();
}

void ViewerHost::placeCaption() {
    // Keeps 10 pixels free on both sides: a host 600 wide allows a caption of at most 580. The
    // height of 1000 is in practice no limit.
    const QSize size = caption_->sizeHint().boundedTo(QSize(std::max(0, width() - 20), 1000));
    caption_->setGeometry(10, height() - 10 - size.height(), size.width(), size.height());
}

}  // namespace zeltara
