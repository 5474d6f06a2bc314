/*
 * Shows one file in a dialog: the constructor decides the kind of preview once, puts the matching
 * page into a stack and sets a bar with the name and two buttons beneath it. PDF and text pages go
 * up empty and are filled when their background read comes back. A read that fails ends in
 * showProblem, which brings a page with the reason in front of the first one. The stack must exist
 * before a page is built, since the pages are made as its children.
 */
#include "Zeltara/QuickLook/QuickLookSheet.hpp"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMimeDatabase>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"
#include "Zeltara/QuickLook/FittedImage.hpp"
#include "Zeltara/Views/Look.hpp"
#include "Zeltara/Views/PdfPageView.hpp"
#include "Zeltara/Views/StyledLabel.hpp"

namespace zeltara::quicklook {
namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

QLabel* centredLabel(const QString& value, TextStyle style, SystemColor color, QWidget* parent) {
    QLabel* label = styledLabel(value, style, color, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

QuickLookSheet::QuickLookSheet(const std::filesystem::path& file, QWidget* parent)
    : QDialog(parent), file_(file), kind_(previewKind(file)) {
    setObjectName(QStringLiteral("quickLook"));
    const QString name = text(file.filename().string());
    setWindowTitle(name);
    // Large, but inside the window that carries it.
    const QSize room = parent ? parent->size() - QSize(80, 80) : QSize(960, 720);
    // A parent of 1200 by 700 leaves 1120 by 620, so the sheet opens at 960 by 620. For a very
    // small parent the lower bounds win: a width of 500 leaves 420, which is raised to 480.
    resize(std::clamp(room.width(), 480, 960), std::clamp(room.height(), 360, 760));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    body_ = new QStackedWidget(this);
    column->addWidget(body_, 1);

    switch (kind_) {
        case PreviewKind::image:
            body_->addWidget(imagePreview());
            break;
        case PreviewKind::pdf:
            body_->addWidget(pdfPreview());
            break;
        case PreviewKind::text:
            body_->addWidget(textPreview());
            break;
        case PreviewKind::other:
            body_->addWidget(noPreview(QString()));
            break;
        case PreviewKind::missing:
            body_->addWidget(noPreview(QStringLiteral("The file could not be found.")));
            break;
    }

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    QLabel* caption = styledLabel(name, TextStyle::callout, SystemColor::secondaryText, bar);
    caption->setMinimumWidth(60);
    // The layout ignores how long the name is: it takes the room left beside the buttons and does
    // not push the sheet wider.
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(caption, 1);
    auto* open = new QPushButton(QStringLiteral("Open in Default Application"), bar);
    // Stays enabled when only the preview fails later, as with a locked PDF, because kind_ does
    // not change then.
    open->setEnabled(kind_ != PreviewKind::missing);
    connect(open, &QPushButton::clicked, this, [this] { workspace::open(file_); });
    auto* close = new QPushButton(QStringLiteral("Close"), bar);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Space closes the preview, so no button takes it for a press.
    for (QPushButton* button : {open, close}) {
        // Return presses an auto-default button in a Qt dialog; with this off it presses neither.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    row->addWidget(open);
    row->addWidget(close);
    column->addWidget(bar);
}

void QuickLookSheet::keyPressEvent(QKeyEvent* event) {
    // Space closes the preview as it opened it; the views inside leave it to the sheet.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}


QWidget* QuickLookSheet::imagePreview() {
    auto* page = new QWidget(body_);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 8);
    layout->addWidget(new FittedImage(
        file_,
        [this](const QString& damage) {
            showProblem(damage.isEmpty() ? QStringLiteral("The picture could not be read.") : damage);
        },
        page));
    return page;
}

QWidget* QuickLookSheet::pdfPreview() {
    auto* page = new QWidget(body_);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Opened off the main thread: the file may sit on a slow drive.
    runInBackground(
        this, [file = file_] { return openPdfPreview(file); },
        [this, page, layout](PdfPreview preview) {
            if (!preview.document) {
                showProblem(preview.needsPassword ? QStringLiteral("This PDF is protected by a password.")
                                                  : QStringLiteral("The PDF could not be read."));
                return;
            }
            // Kept in the sheet before the view is made: the view gets a raw pointer, and the
            // local preview is gone when this handler returns.
            pdf_ = std::move(preview.document);
            layout->addWidget(new PdfPageView(pdf_.get(), 1, nullptr, page));
        },
        JobPriority::visible);
    return page;
}

QWidget* QuickLookSheet::textPreview() {
    auto* page = new QWidget(body_);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* view = new QPlainTextEdit(page);
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Without focus the view gets no keys, so Space reaches the sheet instead of scrolling the
    // text.
    view->setFocusPolicy(Qt::NoFocus);
    view->document()->setDocumentMargin(14);
    layout->addWidget(view, 1);
    // The wording repeats textPreviewLimit, 1 << 20 or 1048576 bytes, by hand, so the two must
    // change together. The label stays hidden until a cut text arrives.
    QLabel* more = styledLabel(QStringLiteral("Only the first megabyte is shown."), TextStyle::caption,
                               SystemColor::secondaryText, page);
    more->setContentsMargins(14, 6, 14, 0);
    more->hide();
    layout->addWidget(more);
    // Read off the main thread: the file may sit on a slow drive.
    runInBackground(this, [file = file_] { return readTextPreview(file); },
                    [this, view, more](TextPreview preview) {
                        if (preview.failed) {
                            showProblem(QStringLiteral("The file could not be read."));
                            return;
                        }
                        // Passed with its length, so a zero byte in the file does not end the text
                        // early, and set as plain text, so markup in it shows as written.
                        view->setPlainText(QString::fromUtf8(preview.text.data(),
                                                             static_cast<qsizetype>(preview.text.size())));
                        more->setVisible(preview.truncated);
                    });
    return page;
}

// Serves as the normal page for a file of another kind and as the page for a failure. It also
// records the problem for problem(); an empty one leaves the orange line out. The caller has to
// add the returned page to the stack.
QWidget* QuickLookSheet::noPreview(const QString& problem) {
    auto* page = new QWidget(body_);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(10);
    column->addStretch();
    // Judged by the name alone, without opening the file, so a missing or unreadable one still
    // gets a type and an icon.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file_.string()),
                                                           QMimeDatabase::MatchExtension);
    auto* icon = new QLabel(page);
    icon->setPixmap(QIcon::fromTheme(type.iconName(), QIcon::fromTheme(QStringLiteral("text-x-generic")))
                        .pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addWidget(centredLabel(text(file_.filename().string()), TextStyle::title3, SystemColor::text, page));
    column->addWidget(centredLabel(type.comment(), TextStyle::body, SystemColor::secondaryText, page));
    problem_ = problem;
    if (!problem.isEmpty()) column->addWidget(centredLabel(problem, TextStyle::body, SystemColor::orange, page));
    column->addStretch();
    return page;
}

void QuickLookSheet::showProblem(const QString& problem) {
    QWidget* page = noPreview(problem);
    body_->addWidget(page);
    // A stack goes on showing its current page when another is added, so the new one has to be
    // chosen. The first page stays in the stack behind it.
    body_->setCurrentWidget(page);
}

}  // namespace zeltara::quicklook
