/*
 * Turns the typed query and the model's lists into the entries of the command palette.
 * paletteItems goes through its groups in a fixed order: screens, actions, measurements, imaging
 * studies, documents, tools, and last the entries that pass the query on as text. Every group but
 * that last one is filtered by the same word matching that paletteMatches offers to callers. The
 * highlight functions work only on an index and a count, so they hold for any list.
 */
#include "Zeltara/Shell/PaletteItems.hpp"

#include <QString>
#include <QStringList>

#include <algorithm>

#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "Zeltara/Shared/Fmt.hpp"
#include "Zeltara/Shell/ScreenTable.hpp"

namespace zeltara {
namespace {

QStringList words(const std::string& query) {
    return QString::fromStdString(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Words match anywhere in the text and in any order: "sum doc" finds "Doctor Visit Summary". An
// empty word list matches everything, which is how a blank query lists the screens and actions.
bool matchesWords(const QString& text, const QStringList& words) {
    return std::all_of(words.begin(), words.end(),
                       [&](const QString& word) { return text.contains(word, Qt::CaseInsensitive); });
}

std::string countText(std::int64_t count) {
    return Fmt::counted(count, "result");
}

}  // namespace

bool paletteMatches(const std::string& text, const std::string& query) {
    return matchesWords(QString::fromStdString(text), words(zelt::text::trimSpacesAndTabs(query)));
}

std::vector<PaletteItem> paletteItems(const PaletteSources& sources, const std::string& query) {
    const std::string q = zelt::text::trimSpacesAndTabs(query);
    // Split once here, as the same words are tested against every candidate below.
    const QStringList qWords = words(q);
    const auto matches = [&](const std::string& text) { return matchesWords(QString::fromStdString(text), qWords); };

    std::vector<PaletteItem> items;
    for (const ScreenRow& screen : screenTable()) {
        const std::string title(screen.title);
        if (!matches(title)) continue;
        items.push_back({"screen-" + std::string(rawID(screen.item)), title, "Screen", std::string(screen.icon),
                         "Go to", PaletteAction::goTo, screen.item});
    }

    struct Fixed {
        const char* title;
        const char* subtitle;
        const char* icon;
        PaletteAction action;
    };
    static constexpr Fixed actions[]{
        {"Doctor Visit Summary", "Print or save a one-page summary", "doc.richtext", PaletteAction::visitSummary},
        {"New Conversation", "Start a new chat in Ask", "square.and.pencil", PaletteAction::newChat},
        {"Start Voice Conversation", "Talk to your records", "waveform", PaletteAction::startVoice},
        {"Scan Medical Folder", "Look for new or renamed files", "arrow.clockwise", PaletteAction::scan},
        {"Open 3D View", "Latest imaging study with a 3D viewer", "rotate.3d", PaletteAction::open3D},
    };
    for (const Fixed& action : actions) {
        // Only the title is searched; the subtitle is for display.
        if (!matches(action.title)) continue;
        if (action.action == PaletteAction::visitSummary && !sources.offersVisitSummary) continue;
        PaletteItem item{std::string("action-") + action.title, action.title, action.subtitle, action.icon, "Action",
                         action.action};
        if (action.action == PaletteAction::open3D) {
            // Takes the first study in list order that has a 3D view. Without one the entry is
            // still listed, with no target.
            const auto found = std::find_if(sources.studies.begin(), sources.studies.end(),
                                            [](const zelt::ImagingStudy& study) { return study.has3D(); });
            if (found != sources.studies.end()) item.target = found->id;
        }
        items.push_back(std::move(item));
    }
    // A blank query ends here: it would match every measurement, study and document, and leave the
    // search entry without text.
    if (q.empty()) return items;

    // Pointers into the caller's list, which stays unchanged during the call, so sorting moves no
    // measurements.
    std::vector<const Analyte*> metrics;
    for (const Analyte& analyte : sources.analytes) {
        if (matches(analyte.name)) metrics.push_back(&analyte);
    }
    // Highest count first; equal counts keep the order of the source list. Sorting comes before
    // the cut, so the eight that stay are those with the most results.
    std::stable_sort(metrics.begin(), metrics.end(), [](const Analyte* a, const Analyte* b) { return a->count > b->count; });
    if (metrics.size() > 8) metrics.resize(8);
    for (const Analyte* analyte : metrics) {
        items.push_back({"metric-" + analyte->name, analyte->name,
                         analyte->latestText + " · " + Fmt::date(analyte->last) + " · " + countText(analyte->count),
                         "chart.xyaxis.line", "Measurement", PaletteAction::metric, std::nullopt, analyte->name});
    }

    for (const zelt::ImagingStudy& study : sources.studies) {
        // Title and description are searched as one text, so one word may match in the title and
        // another in the description.
        if (!matches(study.displayTitle() + " " + study.rawDescription().value_or(""))) continue;
        items.push_back({"study-" + study.id, study.displayTitle(), "Imaging · " + Fmt::date(study.studyDate), "rotate.3d",
                         "Imaging", PaletteAction::study, std::nullopt, study.id});
    }

    std::size_t documents = 0;
    for (const DocRow& doc : sources.documents) {
        // Only matches are counted, so these are the first ten matching documents in the order
        // given, and the loop stops without testing the rest.
        if (documents == 10) break;
        if (!matches(doc.title + " " + doc.filename + " " + doc.provider.value_or("") + " " + doc.tags.value_or(""))) {
            continue;
        }
        ++documents;
        items.push_back({"doc-" + doc.id, doc.title, Fmt::date(doc.docDate) + " · " + doc.filename, "doc.text",
                         "Document", PaletteAction::document, std::nullopt, doc.id});
    }

    // Matched against keywords rather than the title, so "units" or "duplicates" finds the entry
    // too.
    if (matches("data quality review check units duplicates")) {
        items.push_back({"quality", "Data Quality", "Values, units, dates and pages that deserve a second look",
                         "checkmark.seal", "Tool", PaletteAction::dataQuality});
    }
    if (sources.offersMailImport && matches("import from mail e-mail email messages")) {
        items.push_back({"mail", "Import from Mail…", "Bring medical e-mail in from your mail program", "envelope", "Tool",
                         PaletteAction::mailImport});
    }
    // Added without a match test, so a query with text in it gets at least this entry.
    items.push_back({"search", "Search all records for “" + q + "”", "Full-text search in documents", "magnifyingglass",
                     "Search", PaletteAction::search, std::nullopt, q});
    if (sources.hasAPIKey) {
        items.push_back({"ask", "Ask: " + q, "Send this question to the assistant", "bubble.left.and.text.bubble.right",
                         "Ask", PaletteAction::ask, std::nullopt, q});
    }
    return items;
}

// The empty list is handled apart because count - 1 would wrap around to a huge index.
std::size_t clampHighlight(std::size_t index, std::size_t count) { return count == 0 ? 0 : std::min(index, count - 1); }

// The index is clamped before the step, as the list may have shrunk: index 9 of 3 entries counts
// as 2 and stays at 2. At the last row the highlight stops rather than wrapping to the top.
std::size_t highlightDown(std::size_t index, std::size_t count) {
    return count == 0 ? 0 : std::min(clampHighlight(index, count) + 1, count - 1);
}

// Clamped first as well: index 9 of 3 entries counts as 2 and moves to 1. Row 0 stays at 0.
std::size_t highlightUp(std::size_t index, std::size_t count) {
    const std::size_t current = clampHighlight(index, count);
    return current == 0 ? 0 : current - 1;
}

}  // namespace zeltara
