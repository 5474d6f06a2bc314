/*
 * Shows one study as a header above a single content widget, both steered by the string mode_.
 * Mode cards, the information pane and requests from the model all go through setMode(), which
 * marks the matching card and calls showContent(). That compares contentKey() with the key of what
 * is on screen and makes new content only when they differ. The header is separate: buildHeader()
 * remakes it whenever the study, the documents or the library change, and reads mode_ to check the
 * right card again.
 */
#include "Zeltara/Imaging/StudyDetail.hpp"

#include <string_view>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Imaging/DicomViewer.hpp"
#include "Zeltara/Imaging/ModeCardButton.hpp"
#include "Zeltara/Imaging/RadiographViewer.hpp"
#include "Zeltara/Imaging/SliceBrowser.hpp"
#include "Zeltara/Imaging/StudyInfoPane.hpp"
#include "Zeltara/Imaging/StudyRules.hpp"
#include "Zeltara/Imaging/ViewerHost.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/LayoutHelpers.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"

namespace zeltara {

StudyDetail::StudyDetail(AppModel& model, zelt::ImagingStudy study, QWidget* parent)
    : QWidget(parent), model_(model), study_(std::move(study)) {
    setObjectName(QStringLiteral("studyDetail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    headerHost_ = new QWidget(this);
    header_ = new QVBoxLayout(headerHost_);
    header_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(headerHost_);
    layout->addWidget(divider(this, SystemColor::separator, 1));
    contentHost_ = new QStackedWidget(this);
    layout->addWidget(contentHost_, 1);
    buildHeader();

    model_.imagingMode.onChange(this, [this] {
        // A request that arrives before the first show is left in the model, where showEvent()
        // picks it up.
        if (started_) applyRequest(false);
    });
    // Titles of the linked documents come from the document list.
    model_.documents.onChange(this, [this] {
        buildHeader();
        if (mode_ == "info") {
            // The information pane shows document titles, but its key covers the study alone and
            // would not change. No key from contentKey() is empty, so clearing the stored one
            // forces new content.
            shownKey_.clear();
            showContent();
        }
    });
    // Thumbnails and the DICOM viewer use paths built on the library root, which is not part of
    // the content key either, so the key is cleared in every mode.
    model_.library.onChange(this, [this] {
        buildHeader();
        shownKey_.clear();
        showContent();
    });
}

void StudyDetail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show chooses a mode; hiding and showing the detail again keeps the one the
    // user was in.
    if (started_) return;
    started_ = true;
    applyRequest(true);
}

void StudyDetail::applyRequest(bool initial) {
    // Taken as a copy, because the model's value is reset before the request is used.
    const auto request = model_.imagingMode();
    // Cleared before anything else: the change it signals finds no request and keeps the mode.
    if (request) model_.imagingMode = std::nullopt;
    setMode(study::chosenMode(study_, request, mode_, initial));
}

void StudyDetail::setMode(const std::string& mode) {
    mode_ = mode;
    // A mode without a card of its own leaves every card unchecked.
    for (auto* button : cardButtons_) button->setChecked(button->card().id == mode_);
    showContent();
}

// Content is replaced only if its key changed. If just the institution differs while slices are
// shown, the header is remade and the slice browser stays at its slice.
void StudyDetail::setStudy(zelt::ImagingStudy study) {
    if (study == study_) return;
    study_ = std::move(study);
    buildHeader();
    showContent();
}

std::string StudyDetail::contentKey() const {
    // Appended piece by piece: no temporary string per line.
    std::string key = mode_;
    // Each entry starts on a new line, so that neighbouring names cannot run together into the
    // same key as a different list.
    const auto line = [&key](std::string_view text) {
        key += '\n';
        key += text;
    };
    if (mode_ == "pictures") {
        for (const auto& file : study_.pictureFiles()) line(file);
    } else if (mode_ == "slices") {
        // The "#" marks where a stack begins, so moving a file from one stack to the next changes
        // the key. A stack Axial with a.png and b.png gives "slices", "#Axial", "a.png", "b.png",
        // one per line.
        for (const auto& stack : study_.sliceStacks()) {
            line("#");
            key += stack.name;
            for (const auto& file : stack.files) line(file);
        }
    } else if (mode_ == "info") {
        // The pane draws on many fields of the study, so the whole of it is the key.
        line(study_.toJSONText());
    } else {
        // The DICOM and 3D viewers are given the study's path, not its file lists. Going from one
        // 3D viewer to another still changes the key, which begins with the mode.
        line(study_.path);
    }
    return key;
}

void StudyDetail::showContent() {
    const std::string key = contentKey();
    // content_ is null until the first call, which therefore always makes something.
    if (content_ && key == shownKey_) return;
    shownKey_ = key;
    if (is3DMode()) {
        // One web view per detail, kept while other modes show (see ViewerHost).
        if (viewer_)
            viewer_->setViewer(study_.path, mode_);
        else
            viewer_ = new ViewerHost(model_, study_.path, mode_);
        content_ = viewer_;
    } else {
        content_ = makeContent();
    }
    // viewer_ is handed over as well, because it has to survive a change to another mode: the next
    // 3D mode uses the same pointer again.
    replaceContent(*contentHost_, content_, viewer_);
}

// A 3D mode is recognised by not being one of the fixed names, since its id is a viewer's path. A
// new fixed mode must be added here as well as in makeContent(), or it would open in the 3D
// viewer.
bool StudyDetail::is3DMode() const {
    return !mode_.empty() && mode_ != "pictures" && mode_ != "slices" && mode_ != "info" && mode_ != "dicom";
}

QWidget* StudyDetail::makeContent() {
    // No mode is chosen before the first show, yet a library change or setStudy() can already ask
    // for content.
    if (mode_.empty()) return new QWidget;
    if (mode_ == "pictures") return new RadiographViewer(model_, study_.pictureFiles());
    if (mode_ == "slices") return new SliceBrowser(model_, study_.sliceStacks());
    // "Open here" in the pane passes a viewer's path, which becomes the mode and so leads to the
    // 3D viewer.
    if (mode_ == "info")
        return new StudyInfoPane(model_, study_, [this](const std::string& path) { setMode(path); });
    if (mode_ == "dicom") {
        const auto library = model_.library();
        // Blank for now; when a library opens, its change handler clears the key and the viewer is
        // made then.
        if (!library) return new QWidget;
        return new DicomViewer(model_, library->paths().root() / study_.path);
    }
    return new QWidget;
}

void StudyDetail::buildHeader() {
    // Built whole into a fresh widget: the rows are nested layouts, which clearing would orphan.
    clearLayout(*header_);
    // These point at buttons of the header just cleared and must not outlast it.
    cardButtons_.clear();
    links_.clear();
    auto* host = new QWidget(headerHost_);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    header_->addWidget(host);

    auto* titleRow = new QHBoxLayout;
    auto* title = selectable(
        styledLabel(qt(study_.displayTitle()), {.text = TextStyle::title2, .weight = QFont::DemiBold}, host), true);
    titleRow->addWidget(title, 1, Qt::AlignBaseline);
    auto* reveal = new QPushButton(symbols::icon("folder"), QStringLiteral("Show in File Manager"), host);
    connect(reveal, &QPushButton::clicked, this, [this] {
        // The library is looked up on each click, as it may have changed or closed since the
        // button was made.
        if (const auto library = model_.library()) workspace::reveal(library->paths().root() / study_.path);
    });
    titleRow->addWidget(reveal, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto* facts = new QHBoxLayout;
    facts->setSpacing(6);
    facts->addWidget(new Chip(qt(study_.modalityName()), look::color(SystemColor::purple), host));
    facts->addWidget(new Chip(qt(Fmt::date(study_.studyDate)), look::color(SystemColor::accent), host));
    if (study_.institution)
        facts->addWidget(new Chip(qt(*study_.institution), look::color(SystemColor::secondaryText), host));
    if (const auto raw = study_.rawDescription()) {
        auto* description = selectable(
            styledLabel(QStringLiteral("DICOM description: ") + qt(*raw), TextStyle::caption, SystemColor::secondaryText, host),
            false);
        description->setToolTip(plainToolTip(QStringLiteral("The study description exactly as written on the CD")));
        facts->addWidget(description);
    }
    facts->addStretch(1);
    column->addLayout(facts);

    const auto links = study::headerLinks(study_, model_.documents());
    // Without links the row is left out altogether, so the column gets no extra gap.
    if (!links.empty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (const auto& link : links) {
            auto* button = buttons::link(qt(link.title), TextStyle::callout, host);
            button->setIcon(symbols::tintedIcon(link.icon, look::color(SystemColor::accent)));
            button->setToolTip(plainToolTip(qt(link.tooltip)));
            // The id is copied into the handler, because the list of links ends with this function
            // while the button lives on.
            connect(button, &QPushButton::clicked, this, [this, id = link.id] { model_.open(id); });
            row->addWidget(button);
            links_.push_back(button);
        }
        row->addStretch(1);
        column->addLayout(row);
    }

    auto* cardsHost = new QWidget(host);
    auto* flow = new FlowLayout(8, 8, cardsHost);
    flow->setContentsMargins(0, 0, 0, 0);
    const auto library = model_.library();
    for (const auto& card : study::cards(study_)) {
        std::optional<std::filesystem::path> thumbnail;
        // A card's thumbnail is relative to the library root; without a library the card is made
        // without one.
        if (card.thumbnail && library) thumbnail = library->paths().root() / *card.thumbnail;
        auto* button = new ModeCardButton(card, thumbnail, cardsHost);
        // The new buttons know nothing of the earlier choice, so the check mark is restored from
        // mode_.
        button->setChecked(card.id == mode_);
        connect(button, &ModeCardButton::clicked, this, [this, id = card.id] { setMode(id); });
        flow->addWidget(button);
        cardButtons_.push_back(button);
    }
    column->addWidget(cardsHost);
}

}  // namespace zeltara
