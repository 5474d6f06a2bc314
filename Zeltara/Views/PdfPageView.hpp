#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QPdfDocument;
class QPdfView;

namespace zeltara {

// A PDF shown page under page, scaled to the width, that keeps a page number (counted from 1)
// in step with the page the user scrolls to. A page below 1 shows the first page; one beyond
// the last leaves the view where it is. The vertical scroll bar is always there, so the width the
// pages fit does not depend on it and every size settles in one layout pass. Main thread only.
class PdfPageView final : public QWidget {
public:
    PdfPageView(QPdfDocument* document, int page, std::function<void(int)> onPageChanged, QWidget* parent = nullptr);

    // Replaces the document only when it is another object, so the same one keeps its place.
    void setDocument(QPdfDocument* document);
    void setPage(int page);
    int page() const { return page_; }
    // The page shown, counted from 1.
    int currentPage() const;
    QPdfView* view() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void goTo(int page);
    void pageChanged(int index);

    QPdfView* view_;
    QPointer<QPdfDocument> document_;
    int page_;
    std::function<void(int)> onPageChanged_;
};

}  // namespace zeltara
