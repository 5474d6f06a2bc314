/*
 * Lists a study's reports, series, 3D viewers and details in one scrolling column. Everything is
 * built once in the constructor, from a copy of the study and the document list as it stands then,
 * and nothing here listens for changes; StudyDetail makes a new pane instead. The row helpers each
 * append to the end of column_, so the order of calls is the order on screen. Buttons act later,
 * through the model or the openHere_ callback.
 */
#include "Zeltara/Imaging/StudyInfoPane.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Imaging/StudyRules.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/ScrollColumn.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/TabularDigits.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara {
namespace {

// The fixed size gives each icon the same width, so the texts beside them line up from row to row.
QLabel* infoSymbolLabel(std::string_view symbol, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbols::tinted(symbol, 16, look::color(SystemColor::secondaryText)));
    label->setFixedSize(18, 18);
    return label;
}

}  // namespace

StudyInfoPane::StudyInfoPane(AppModel& model, zelt::ImagingStudy study,
                             std::function<void(const std::string&)> openHere, QWidget* parent)
    : QScrollArea(parent), model_(model), study_(std::move(study)), openHere_(std::move(openHere)) {
    setObjectName(QStringLiteral("studyInfoPane"));
    // Has to come before any section or row: they append to column_ and take widget(), the
    // scrolled content, as parent.
    column_ = scrollColumn(*this, {.margins = {16, 8, 16, 16}, .spacing = 6,
                                   .scroll = {.sideways = Qt::ScrollBarAsNeeded}});
    QWidget* content = widget();
    const auto& documents = model_.documents();

    section(QStringLiteral("Reports stored with this study"));
    // This section always appears, with a sentence in place of rows when there are no reports.
    if (study_.reportDocumentIds.empty())
        column_->addWidget(styledLabel(QStringLiteral("No report documents in the study folder."), TextStyle::body,
                                       SystemColor::secondaryText, content));
    for (const auto& id : study_.reportDocumentIds) reportRow(id, documents);

    // A missing list and an empty one are treated alike: no heading, no rows and no note about
    // matching by date.
    if (study_.relatedDocumentIds && !study_.relatedDocumentIds->empty()) {
        section(QStringLiteral("Documents dated within 3 days of the study"));
        for (const auto& id : *study_.relatedDocumentIds) reportRow(id, documents);
        column_->addWidget(styledLabel(QStringLiteral("Matched by date only \u2014 they may or may not discuss these images."),
                                       TextStyle::caption, SystemColor::secondaryText, content));
    }

    section(QStringLiteral("DICOM series on the CD"));
    for (const auto& series : study_.dicomSeries) seriesRow(series);

    if (!study_.viewers.empty()) {
        section(QStringLiteral("3D viewers"));
        for (const auto& viewer : study_.viewers) viewerRow(viewer);
    }

    section(QStringLiteral("Details"));
    detailRow(QStringLiteral("Folder"), study_.path);
    // The folder is always listed; this row and the two below appear only when the study has the
    // value.
    if (const auto raw = study_.rawDescription()) detailRow(QStringLiteral("DICOM study description"), *raw);
    if (study_.bodyPart) detailRow(QStringLiteral("DICOM body part"), *study_.bodyPart);
    if (study_.institution) detailRow(QStringLiteral("Institution"), *study_.institution);
    // Must come last: it takes up the spare height, so that a short list stays at the top instead
    // of spreading out.
    column_->addStretch(1);
}

void StudyInfoPane::section(const QString& title) {
    titles_.push_back(title);
    // Extra space sets a section off from what stands above it; the first has nothing above and
    // gets none.
    if (column_->count() > 0) column_->addSpacing(10);
    column_->addWidget(styledLabel(title, TextStyle::headline, SystemColor::secondaryText, widget()));
    column_->addWidget(divider(widget(), SystemColor::separator, 1));
}

// A document that is not in the list still gets its row. The pointer is then null, the title and
// caption are worked out from that, the summary is left out, and "Open" passes the id on as usual.
void StudyInfoPane::reportRow(const std::string& id, const std::vector<DocRow>& documents) {
    const auto at = std::find_if(documents.begin(), documents.end(), [&](const DocRow& row) { return row.id == id; });
    const DocRow* document = at == documents.end() ? nullptr : &*at;
    // Made without a parent; adding it to column_ at the end gives it to the scrolled content,
    // which then owns it.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    layout->addWidget(infoSymbolLabel("doc.text", row), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(styledLabel(qt(study::documentTitle(id, document)), {.weight = QFont::Medium, .wrap = true}, row));
    texts->addWidget(styledLabel(qt(study::documentCaption(document)), TextStyle::caption, SystemColor::secondaryText, row));
    if (document && document->summary) {
        // The height limit follows from the label's own font: a line spacing of 17 gives 17 × 4 +
        // 2 = 70 pixels, and a longer summary is cut off there.
        auto* summary = styledLabel(qt(*document->summary),
                                    {.text = TextStyle::callout, .color = SystemColor::secondaryText, .wrap = true}, row);
        // At most four lines.
        summary->setMaximumHeight(QFontMetrics(summary->font()).lineSpacing() * 4 + 2);
        texts->addWidget(summary);
    }
    layout->addLayout(texts, 1);
    auto* open = new QPushButton(QStringLiteral("Open"), row);
    // The id is captured by value, since the click comes long after the reference passed in may
    // have ended.
    connect(open, &QPushButton::clicked, this, [this, id] { model_.open(id); });
    layout->addWidget(open, 0, Qt::AlignTop);
    column_->addWidget(row);
}

// The number and count have fixed widths, 36 and 90, and the description takes what is left, which
// keeps the outer columns aligned across separate row widgets. Without a modality its label is
// left out and the description grows into the space.
void StudyInfoPane::seriesRow(const zelt::DicomSeries& series) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 1, 0, 1);
    auto* number = styledLabel(qt(study::seriesNumber(series)), TextStyle::body, SystemColor::secondaryText, row);
    // Digits of equal width keep the numbers of successive rows in line.
    number->setFont(look::tabularDigits(number->font()));
    number->setFixedWidth(36);
    layout->addWidget(number);
    layout->addWidget(styledLabel(qt(series.description), TextStyle::body, std::nullopt, row), 1);
    if (series.modality) layout->addWidget(styledLabel(qt(*series.modality), TextStyle::body, SystemColor::secondaryText, row));
    auto* count = styledLabel(qt(study::imageCount(series.imageCount)),
                              {.color = SystemColor::secondaryText, .alignment = Qt::AlignRight | Qt::AlignVCenter}, row);
    count->setFixedWidth(90);
    layout->addWidget(count);
    column_->addWidget(row);
}

// The path is relative to the library root. "Open here" passes it on unchanged, and StudyDetail
// uses it as the mode; "Open in browser" needs the full path and so joins it to the root.
void StudyInfoPane::viewerRow(const zelt::WebViewer& viewer) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->addWidget(iconLabel("rotate.3d", qt(viewer.title), TextStyle::body, std::nullopt, false, row), 1);
    auto* here = new QPushButton(QStringLiteral("Open here"), row);
    connect(here, &QPushButton::clicked, this, [this, path = viewer.path] { openHere_(path); });
    layout->addWidget(here);
    auto* browser = new QPushButton(QStringLiteral("Open in browser"), row);
    connect(browser, &QPushButton::clicked, this, [this, path = viewer.path] {
        // Looked up at the click, so the current root is used; without a library the button does
        // nothing.
        if (const auto library = model_.library()) workspace::open(library->paths().root() / path);
    });
    layout->addWidget(browser);
    column_->addWidget(row);
}

void StudyInfoPane::detailRow(const QString& label, const std::string& value) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 1, 0, 1);
    auto* name = styledLabel(label, TextStyle::body, std::nullopt, row);
    // A minimum rather than a fixed width: values start at the same place under one another, and a
    // label wider than 190 pushes its value along instead of being cut.
    name->setMinimumWidth(190);
    layout->addWidget(name);
    // Values can be selected, so that a folder or description can be copied.
    layout->addWidget(selectable(styledLabel(qt(value), TextStyle::body, SystemColor::secondaryText, row)), 1);
    column_->addWidget(row);
}

}  // namespace zeltara
