/*
 * Lays out what is known of one document in a single column, from its title and action buttons
 * down to links to its other versions. The constructor copies the row and the version ids first,
 * then runs one builder for each part; a builder with nothing to show returns null and its part is
 * left out. The widgets are built once and do not follow the model, so a changed row, processing
 * state or summary state needs a new header. Clicks leave through the model, the workspace
 * functions or the callback for the summary, using ids and paths the handlers copied when they
 * were connected.
 */
#include "Zeltara/DocumentDetail/DocumentHeader.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/DocumentDetail/DocumentTexts.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shared/Workspace.hpp"
#include "Zeltara/Views/ButtonStyle.hpp"
#include "Zeltara/Views/ClampedLabel.hpp"
#include "Zeltara/Views/Chip.hpp"
#include "Zeltara/Views/FlowLayout.hpp"
#include "Zeltara/Views/RoundedPanel.hpp"
#include "Zeltara/Views/StyledLabel.hpp"
#include "Zeltara/Views/SymbolIcons.hpp"
#include "Zeltara/Views/QtText.hpp"
#include "Zeltara/Views/ActionTitle.hpp"

namespace zeltara {
namespace {

// The button carries no text, so the accessible name is what a screen reader has to speak, while
// the tooltip may add more, such as a key.
QToolButton* iconButton(std::string_view symbol, const QString& help, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(symbols::icon(symbol));
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(name);
    return button;
}

// The file's place in the Medical folder, when a library is open.
std::optional<std::filesystem::path> fileOf(const AppModel& model, const DocRow& row) {
    if (!model.library()) return std::nullopt;
    // The row's path has to be relative to the root: joining an absolute path would replace the
    // root instead of extending it.
    return model.library()->paths().root() / row.path;
}

// The fallback stands in when the model has no row for the id: attachments pass a plain word,
// other versions pass the id itself.
std::string filenameOf(const AppModel& model, const std::string& id, const std::string& fallback) {
    const auto row = model.document(id);
    return row ? row->filename : fallback;
}

}  // namespace

// The members are set before the body runs because the builders read row_, versions_ and
// summaryExpanded_ rather than the arguments. The controls are not kept; they are passed on to the
// two builders that use them during construction.
DocumentHeader::DocumentHeader(AppModel& model, const DocRow& row, const std::vector<std::string>& versions,
                               bool summaryExpanded, std::function<void()> toggleSummary,
                               const DocumentHeaderControls& controls, QWidget* parent)
    : QWidget(parent), model_(model), row_(row), versions_(versions), summaryExpanded_(summaryExpanded),
      toggleSummary_(std::move(toggleSummary)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 8);
    column->setSpacing(6);
    // A braced list is evaluated from left to right, so the parts are created in the order in
    // which they are shown.
    for (QWidget* part : {titleRow(controls), chips(), mailContext(), tags(controls)}) {
        if (part) column->addWidget(part);
    }
    if (auto line = doctext::providerLine(row_)) {
        QLabel* label = styledLabel(qt(*line), TextStyle::callout, SystemColor::secondaryText, this);
        label->setToolTip(qt(*line));
        column->addWidget(label);
    }
    for (QWidget* part : {summary(), otherVersions()}) {
        if (part) column->addWidget(part);
    }
}

QWidget* DocumentHeader::titleRow(const DocumentHeaderControls& controls) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel* title = selectable(styledLabel(qt(row_.title), TextStyle::title3, std::nullopt, row));
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    title->setToolTip(qt(row_.title));
    // Capped at two lines, measured with the semibold font that was just set: a line spacing of 20
    // gives 44 pixels. The tooltip holds the whole title for when it needs more room.
    title->setMaximumHeight(QFontMetrics(semibold).lineSpacing() * 2 + 4);
    layout->addWidget(title, 1, Qt::AlignTop);

    // Worked out once and copied into the three handlers below. Without a library it is empty:
    // Open and Show then do nothing, and Quick Look hands the model the empty value.
    const auto file = fileOf(model_, row_);
    QToolButton* look = iconButton("eye", QStringLiteral("Quick Look (Space)"), QStringLiteral("Quick Look"), row);
    connect(look, &QToolButton::clicked, this, [this, file] { model_.quickLookURL = file; });
    QToolButton* open = iconButton("arrow.up.forward.app", QStringLiteral("Open in default app"),
                                   QStringLiteral("Open in default app"), row);
    connect(open, &QToolButton::clicked, this, [file] {
        if (file) workspace::open(*file);
    });
    QToolButton* reveal = iconButton("folder", QStringLiteral("Show in File Manager"), QStringLiteral("Show in File Manager"), row);
    connect(reveal, &QToolButton::clicked, this, [file] {
        if (file) workspace::reveal(*file);
    });

    QToolButton* process = iconButton("gearshape", qt(doctext::processingHelp(row_)),
                                      QStringLiteral("Process with the language model"), row);
    process->setPopupMode(QToolButton::InstantPopup);
    // Taken at this moment only: when processing starts or ends later, this button does not change
    // by itself.
    process->setEnabled(doctext::processingEnabled(row_, model_.isProcessing()));
    auto* processMenu = new QMenu(process);
    const std::string id = row_.id;
    // The outer lambda may capture by reference because it is used only within this method. The
    // inner one runs on a later click, so it holds the id and both flags by value.
    const auto item = [&](const char* text, bool force, bool reextract) {
        connect(processMenu->addAction(actionTitle(text)), &QAction::triggered, this, [this, id, force, reextract] {
            zelt::PipelineOptions options;
            options.force = force;
            options.reextract = reextract;
            model_.process({id}, options);
        });
    };
    // The entries differ only in their flags: neither for a normal run, reextract alone for the
    // second, force alone for the third.
    item("Process (OCR + translate + extract)", false, false);
    item("Re-run extraction only", false, true);
    item("Redo everything from scratch", true, false);
    process->setMenu(processMenu);

    auto* manage = new QToolButton(row);
    manage->setText(QStringLiteral("Manage"));
    manage->setIcon(symbols::icon("ellipsis.circle"));
    manage->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    manage->setAutoRaise(true);
    manage->setPopupMode(QToolButton::InstantPopup);
    manage->setToolTip(QStringLiteral("Rename, tag, merge, ignore or trash"));
    auto* manageMenu = new QMenu(manage);
    // The entries come from the caller. Without that function the menu stays empty and the button
    // is disabled below, so the test for emptiness has to come after this call.
    if (controls.actions) controls.actions(*manageMenu, model_, {id});
    manage->setMenu(manageMenu);
    manage->setEnabled(!manageMenu->isEmpty());

    // Aligned to the top so that the buttons stay beside the title's first line when it takes two.
    for (QWidget* button : std::initializer_list<QWidget*>{look, open, reveal, process, manage}) layout->addWidget(button, 0, Qt::AlignTop);
    return row;
}

// The date and status chips are there for every document; type, specialty and language add theirs
// only when the row has them. One specialty value can give several chips, as doctext::specialties
// returns a list.
QWidget* DocumentHeader::chips() {
    auto* row = new QWidget(this);
    auto* flow = new FlowLayout(6, 5, row);
    flow->setContentsMargins(0, 0, 0, 0);
    const QColor secondary = look::color(SystemColor::secondaryText);
    flow->addWidget(new Chip(qt(Fmt::date(row_.docDate)), look::color(SystemColor::accent), row));
    if (row_.documentType) flow->addWidget(new Chip(qt(doctext::documentType(*row_.documentType)), secondary, row));
    for (const std::string& specialty : doctext::specialties(row_.specialty)) flow->addWidget(new Chip(qt(specialty), secondary, row));
    if (row_.language) {
        // English keeps the secondary tone of the other chips, and another language stands out:
        // "en" gives the plain chip, "de" the coloured one.
        const QColor tone = *row_.language == "en" ? secondary : look::color(Color{0xAF52DE, 0xBF5AF2});
        flow->addWidget(new Chip(qt(Fmt::language(row_.language)), tone, row));
    }
    flow->addWidget(new StatusChip(row_, row));
    return row;
}

// Tells three cases apart by the row's id. A document that is itself an e-mail gets a panel with
// its envelope and links; a file that came with a known e-mail gets one line and a button back to
// it; the rest get null. The e-mail case is tried first, so a message attached to another message
// is shown as an e-mail.
QWidget* DocumentHeader::mailContext() {
    const auto& emails = model_.emails();
    const auto mail = emails.find(row_.id);
    if (mail != emails.end()) {
        const zelt::MailImport::Envelope& envelope = mail->second;
        auto* box = new RoundedPanel(8, SystemColor::secondaryText, 0.08, this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(3);
        QWidget* subject =
            iconLabel("envelope", qt("E-mail · " + envelope.subject), TextStyle::callout, std::nullopt, true, box);
        column->addWidget(subject);
        column->addWidget(selectable(
            styledLabel(qt("From " + envelope.from), TextStyle::caption, SystemColor::secondaryText, box), false));
        if (!envelope.to.empty())
            column->addWidget(
                styledLabel(qt("To " + envelope.to), TextStyle::caption, SystemColor::secondaryText, box));
        column->addWidget(styledLabel(qt(envelope.date), TextStyle::caption, SystemColor::secondaryText, box));

        auto* links = new QWidget(box);
        auto* flow = new FlowLayout(6, 4, links);
        flow->setContentsMargins(0, 0, 0, 0);
        // The map leads from an attachment to its e-mail, so finding the attachments of this
        // e-mail means going through all its entries. The opposite question, further down, is a
        // single lookup.
        for (const auto& [attachment, parentID] : model_.attachmentOf()) {
            if (parentID != row_.id) continue;
            QPushButton* button =
                buttons::link(qt(filenameOf(model_, attachment, "attachment")), TextStyle::caption, links);
            button->setIcon(symbols::icon("paperclip"));
            button->setToolTip(QStringLiteral("Open this attachment"));
            // The loop variable refers into the model's map, which may change before the click, so
            // the handler gets its own copy.
            const std::string target = attachment;
            connect(button, &QPushButton::clicked, this, [this, target] { model_.open(target); });
            flow->addWidget(button);
        }
        // Held in one local so that find() and end() below work on the same map even if the model
        // returns a fresh one on each call.
        const auto sizes = model_.threadSizes();
        const std::string thread = envelope.thread();
        // A size of 1 is this message alone, so no link is made; a size of 3 gives one.
        if (const auto size = sizes.find(thread); size != sizes.end() && size->second > 1) {
            QPushButton* button = buttons::link(qt(doctext::conversationText(size->second)), TextStyle::caption, links);
            button->setIcon(symbols::icon("bubble.left.and.bubble.right"));
            button->setToolTip(QStringLiteral("List every message of this conversation"));
            connect(button, &QPushButton::clicked, this, [this, thread] {
                // The scope is set along with the thread because the link lists every message of
                // the conversation, whatever scope was chosen before.
                model_.documentThread = thread;
                model_.documentScope = std::string("all");
            });
            flow->addWidget(button);
        }
        // With neither attachments nor further messages the row of links is not added, so it takes
        // no space or gap in the panel.
        if (flow->count() > 0) column->addWidget(links);
        box->setAccessibleName(qt("E-mail · " + envelope.subject));
        return box;
    }
    // Comparing with end() from a second call is valid only while attachmentOf() returns a
    // reference to one map, not a copy.
    const auto parentID = model_.attachmentOf().find(row_.id);
    if (parentID == model_.attachmentOf().end()) return nullptr;
    const auto parentMail = emails.find(parentID->second);
    // An attachment whose e-mail the model does not list has no subject or sender to show, so it
    // gets no panel.
    if (parentMail == emails.end()) return nullptr;
    auto* box = new RoundedPanel(8, SystemColor::secondaryText, 0.08, this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(6);
    layout->addWidget(
        iconLabel("paperclip", qt(doctext::attachmentText(parentMail->second.subject, parentMail->second.sender())),
                  TextStyle::callout, std::nullopt, true, box),
        1);
    layout->addSpacing(4);
    auto* open = new QPushButton(QStringLiteral("Open E-mail"), box);
    open->setToolTip(QStringLiteral("Open the e-mail this file came with"));
    const std::string mailID = parentID->second;
    connect(open, &QPushButton::clicked, this, [this, mailID] { model_.open(mailID); });
    layout->addWidget(open);
    return box;
}

QWidget* DocumentHeader::tags(const DocumentHeaderControls& controls) {
    // The editor is asked for even when the row has no tags; the early return for an empty list
    // concerns only the plain chips below.
    if (controls.tagEditor) return controls.tagEditor(model_, {row_}, this);
    const auto list = row_.tagList();
    if (list.empty()) return nullptr;
    // Without the Documents screen's editor the tags are shown as they are.
    auto* row = new QWidget(this);
    auto* flow = new FlowLayout(6, 4, row);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(row);
    icon->setPixmap(symbols::tinted("tag", 14, look::color(SystemColor::secondaryText)));
    flow->addWidget(icon);
    for (const std::string& tag : list) flow->addWidget(new Chip(qt("#" + tag), look::color(SystemColor::secondaryText), row));
    return row;
}

// Shows the summary whole or clamped to two lines, as summaryExpanded_ says. The state belongs to
// the caller: a click only calls toggleSummary_, and the other form appears in a header built with
// the other value.
QWidget* DocumentHeader::summary() {
    if (!row_.summary) return nullptr;
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QPushButton* more =
        buttons::link(summaryExpanded_ ? QStringLiteral("Less") : QStringLiteral("More"), TextStyle::callout, row);
    more->setObjectName(QStringLiteral("summaryMore"));
    more->setAccessibleName(summaryExpanded_ ? QStringLiteral("Show less of the summary") : QStringLiteral("Show the whole summary"));
    more->setToolTip(more->accessibleName());
    connect(more, &QPushButton::clicked, this, [this] {
        // An empty std::function would throw when called, so without a callback the click does
        // nothing.
        if (toggleSummary_) toggleSummary_();
    });
    if (summaryExpanded_) {
        layout->addWidget(selectable(styledLabel(qt(*row_.summary), TextStyle::callout, std::nullopt, row)), 1);
    } else {
        // Two lines at most, the second ending in "…" where the summary goes on at this width;
        // "More" is offered exactly then.
        auto* text = new ClampedLabel(qt(*row_.summary), 2, row);
        text->setObjectName(QStringLiteral("summaryText"));
        text->setFont(look::font(TextStyle::callout));
        selectable(text);
        layout->addWidget(text, 1);
        // The label reports whether its text is cut at the present width, so the link can come and
        // go as the pane is resized. Both are children of the same row, so the captured pointer
        // lives as long as the label. In the expanded form nothing hides the link, and "Less"
        // stays available.
        text->onClipped([more](bool clipped) { more->setVisible(clipped); });
    }
    layout->addWidget(more, 0, Qt::AlignBottom);
    return row;
}

// Each link is named after the version's file and opens it by id through the model.
QWidget* DocumentHeader::otherVersions() {
    if (versions_.empty()) return nullptr;
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(
        styledLabel(QStringLiteral("Other versions:"), TextStyle::callout, SystemColor::secondaryText, row));
    for (const std::string& id : versions_) {
        QPushButton* button = buttons::link(qt(filenameOf(model_, id, id)), TextStyle::callout, row);
        button->setToolTip(QStringLiteral("Open this version"));
        connect(button, &QPushButton::clicked, this, [this, id] { model_.open(id); });
        layout->addWidget(button);
    }
    // Takes up the spare width, so the links stay together at the left instead of spreading over
    // the row.
    layout->addStretch(1);
    return row;
}

}  // namespace zeltara
