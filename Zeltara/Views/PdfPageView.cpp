#include "Zeltara/Views/PdfPageView.hpp"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QTimer>
#include <QVBoxLayout>

#include "Zeltara/Views/Look.hpp"

namespace zeltara {

PdfPageView::PdfPageView(QPdfDocument* document, int page, std::function<void(int)> onPageChanged, QWidget* parent)
    : QWidget(parent), page_(page), onPageChanged_(std::move(onPageChanged)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QPdfView(this);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // The pages fit the width that is left beside the scroll bar whether it is needed or not. A
    // bar that came and went with the page's height would change the width the page fits,
    // hence its height, hence the bar again: at some heights that never settled.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setPageSpacing(8);
    QPalette p = view_->palette();
    p.setColor(QPalette::Dark, look::color(SystemColor::tertiaryText, 0.5));
    view_->setPalette(p);
    layout->addWidget(view_);
    connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int i) { pageChanged(i); });
    setDocument(document);
    goTo(page_);
}

void PdfPageView::setDocument(QPdfDocument* document) {
    if (document == document_) return;
    document_ = document;
    view_->setDocument(document);
    goTo(page_);
}

void PdfPageView::setPage(int page) {
    page_ = page;
    if (currentPage() != page) goTo(page);
}

void PdfPageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The view lays its pages out once it has a size; the page is asked for again then.
    QTimer::singleShot(0, this, [this] { goTo(page_); });
}

int PdfPageView::currentPage() const { return view_->pageNavigator()->currentPage() + 1; }

void PdfPageView::goTo(int page) {
    // Before the view has laid its pages out a jump would not scroll; showing it asks again.
    if (!document_ || !isVisible()) return;
    const int index = std::max(page - 1, 0);
    if (index < document_->pageCount()) view_->pageNavigator()->jump(index, {}, view_->zoomFactor());
}

void PdfPageView::pageChanged(int index) {
    if (!document_ || index < 0 || index + 1 == page_) return;
    // Written on the next turn of the event loop, never in the middle of an update.
    QTimer::singleShot(0, this, [this, index] {
        page_ = index + 1;
        if (onPageChanged_) onPageChanged_(page_);
    });
}

}  // namespace zeltara
