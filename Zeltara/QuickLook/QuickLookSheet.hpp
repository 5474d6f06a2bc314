#pragma once

#include <QDialog>

#include <filesystem>
#include <memory>

#include "Zeltara/QuickLook/PreviewContent.hpp"

class QPdfDocument;
class QStackedWidget;

namespace zeltara::quicklook {

// The preview of one file of the Medical folder over the main window: a picture fitted to the
// sheet, a PDF page under page, the beginning of a text file, or, for any other file, what it
// is and the offer to open it in its default application (offered for every file). Space and
// Escape close it. Main thread only.
class QuickLookSheet final : public QDialog {
    Q_OBJECT
public:
    QuickLookSheet(const std::filesystem::path& file, QWidget* parent = nullptr);

    PreviewKind kind() const { return kind_; }
    // The line shown instead of a preview (a file that cannot be read), or empty.
    QString problem() const { return problem_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* imagePreview();
    QWidget* pdfPreview();
    QWidget* textPreview();
    QWidget* noPreview(const QString& problem);
    void showProblem(const QString& text);

    std::filesystem::path file_;
    PreviewKind kind_;
    QStackedWidget* body_ = nullptr;
    QString problem_;
    std::shared_ptr<QPdfDocument> pdf_;
};

}  // namespace zeltara::quicklook
