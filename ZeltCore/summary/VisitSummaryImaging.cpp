// The shortened report text under an imaging study.

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "ZeltCore/summary/VisitSummary.hpp"
#include "ZeltCore/util/Strings.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {
namespace {

// Sentences by ICU's sentence rules; the whole text as one segment when ICU cannot segment it.
std::vector<std::string> sentenceSegments(const std::string& text) {
    // Break positions count UTF-16 units of this converted copy, so segments are cut from it and
    // not from the UTF-8 `text`. It must outlive the iterator, which reads it.
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createSentenceInstance(icu::Locale::getEnglish(), status));
    if (U_FAILURE(status) || !iterator) return {text};
    iterator->setText(unicode);
    std::vector<std::string> segments;
    for (int32_t start = iterator->first(), end = iterator->next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator->next()) {
        std::string segment;
        unicode.tempSubStringBetween(start, end).toUTF8String(segment);
        segments.push_back(std::move(segment));
    }
    return segments;
}

std::string lastWord(const std::string& text) {
    const auto space = text.find_last_of(' ');
    return text::lower(space == std::string::npos ? text : text.substr(space + 1));
}

// Sentences of the detail; abbreviations and short fragments are joined to what follows.
std::vector<std::string> sentences(const std::string& detail) {
    const auto& titles = VisitSummary::Imaging::titles();
    std::vector<std::string> list;
    std::string pending;
    for (const std::string& raw : sentenceSegments(detail)) {
        const std::string part = text::trimCharacters(raw, " \t");
        if (part.empty()) continue;
        std::string joined = pending.empty() ? part : pending + " " + part;
        const bool abbreviation = std::find(titles.begin(), titles.end(), lastWord(joined)) != titles.end();
        // "Normal." has 7 characters and waits for the next segment; "No fracture." has 12 and
        // stands alone. Text ending in "Dr." waits whatever its length, since the sentence rules
        // may break after the full stop.
        if (!abbreviation && text::graphemeCount(joined) > 11) {
            list.push_back(std::move(joined));
            pending.clear();
        } else {
            pending = std::move(joined);
        }
    }
    // A fragment left at the end has nothing to join, so it goes onto the last sentence, or stands
    // alone when there is none. No words are lost.
    if (!pending.empty()) {
        if (list.empty()) {
            list.push_back(pending);
        } else {
            list.back() += " " + pending;
        }
    }
    return list;
}

}  // namespace

const std::array<std::string_view, 15>& VisitSummary::Imaging::titles() {
    // Entries are lower case and keep their full stop because they are compared with the whole
    // result of lastWord. Adding one means raising the size here and in the header.
    static constexpr std::array<std::string_view, 15> list{"dr.",  "mudr.", "mr.", "mrs.",    "ms.",
                                                           "prof.", "doc.", "ing.", "phd.",   "no.",
                                                           "vs.",  "approx.", "st.", "e.g.", "i.e."};
    return list;
}

std::vector<std::string> VisitSummary::Imaging::keywordsFor(std::string_view modalityName) {
    if (modalityName == "X-ray") return {"x-ray", "xray", "radiograph", "rtg"};
    if (modalityName == "MRI") return {"mri", "magnetic resonance"};
    // The spaces keep "ct" from being found inside words such as "fracture".
    if (modalityName == "CT") return {" ct ", "computed tomography"};
    if (modalityName == "Ultrasound") return {"ultrasound", "sonograph", "usg"};
    return {text::lower(modalityName)};
}

std::optional<std::string> VisitSummary::Imaging::focusedDetail(std::size_t budget) const {
    if (!detail) return std::nullopt;
    std::vector<std::string> ordered = sentences(*detail);
    // Stable, so each of the two groups keeps the order of the text.
    if (!isReport) {
        // The sentences about this modality come first (a related note covers more).
        std::stable_partition(ordered.begin(), ordered.end(), [&](const std::string& sentence) {
            const std::string lowered = text::lower(sentence);
            return std::any_of(keywords.begin(), keywords.end(),
                               [&](const std::string& keyword) { return text::contains(lowered, keyword); });
        });
    }
    std::vector<std::string> chosen;
    std::size_t total = 0;
    for (const auto& sentence : ordered) {
        const std::size_t length = text::graphemeCount(sentence);
        // The extra 1 pays for the joining space. With a budget of 20, a sentence of 12 brings the
        // total to 13; one of 8 would then make 21 and is refused.
        if (total + length <= budget) {
            chosen.push_back(sentence);
            total += length + 1;
        } else if (!chosen.empty()) {
            // Sentences too long for the budget are passed over only until one is chosen. After
            // that the first misfit ends the search, so the chosen ones are neighbours in
            // `ordered`.
            break;
        }
    }
    if (!chosen.empty()) return text::join(chosen, " ");
    if (ordered.empty()) return std::string();
    // No sentence fits, so the first is cut, then shortened to its last space to avoid half a
    // word. The ellipsis comes on top of the budget.
    std::string cut = text::graphemePrefix(ordered.front(), budget);
    if (const auto space = cut.find_last_of(' '); space != std::string::npos) cut.erase(space);
    return cut + "\u2026";
}

}  // namespace zelt
