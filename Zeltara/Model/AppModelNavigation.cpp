/*
 * Takes the window to a document, an imaging study or a metric, steps the period of a screen, and
 * finds the picture that stands for a study. Each way of opening sets what the target screen is to
 * show before it switches the sidebar to that screen. Opening a document also widens the filters
 * that would hide it. Periods and the kind filter live in the stored defaults, the rest in the
 * model's properties.
 */
#include <algorithm>

#include "ZeltCore/library/Library.hpp"
#include "Zeltara/Measurements/TimeRange.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/AppModelEnvironment.hpp"
#include "Zeltara/Model/StandardDefaults.hpp"
#include "Zeltara/Shared/DefaultsKeys.hpp"

namespace zeltara {

void AppModel::open(const std::string& wanted, std::optional<std::int64_t> page) { openDocument(wanted, page, false); }

void AppModel::openToUnlock(const std::string& id) { openDocument(id, std::nullopt, true); }

void AppModel::openDocument(const std::string& wanted, std::optional<std::int64_t> page, bool toUnlock) {
    // A copy: the caller's id often lives in a screen's list, and the changes below notify
    // screens that may replace that list before the id is read again.
    const std::string id = wanted;
    selectedDocIDs = std::set<std::string>{id};
    requestedPage = page;
    // An id that is not in the loaded list leaves the filters alone but is still selected and
    // opened.
    if (const auto row = document(id)) {
        if (!inScope(documentScope(), *row)) documentScope = std::string("all");

        // An attachment counts as mail, like the message it came with. With the filter on
        // "messages" a plain document resets it to "all"; with it on "documents" it stays.
        const bool isMail = emails().count(id) > 0 || attachmentOf().count(id) > 0;
        const std::string kind = textOf(*env_->defaults, keys::documentsKind);
        if ((kind == "messages" && !isMail) || (kind == "documents" && isMail)) {
            env_->defaults->set(keys::documentsKind.name, "all");
        }

        if (const auto& thread = documentThread()) {
            bool inThread = false;
            // A message is matched by its own thread, an attachment by that of its parent message.
            // If neither matches, or the parent is not loaded, the thread filter is dropped below.
            if (const auto own = emails().find(id); own != emails().end()) inThread = own->second.thread() == *thread;
            if (!inThread) {
                if (const auto parent = attachmentOf().find(id); parent != attachmentOf().end()) {
                    const auto message = emails().find(parent->second);
                    inThread = message != emails().end() && message->second.thread() == *thread;
                }
            }
            if (!inThread) documentThread = std::nullopt;
        }
    }
    selection = SidebarItem::documents;
    openedToUnlock = toUnlock;
    // Goes up with each open, so opening the same document again still changes a value. It comes
    // last, when everything else about the request is set.
    openTick = openTick() + 1;
}

void AppModel::openImaging(const std::optional<std::string>& studyID, const std::optional<std::string>& mode) {
    std::optional<std::string> chosen = studyID;
    // Without a study asked for, the first in the list is taken; with an empty list there is none.
    if (!chosen && !studies().empty()) chosen = studies().front().id;
    imagingStudyID = chosen;
    imagingMode = mode;
    selection = SidebarItem::imaging;
}

void AppModel::openMetric(const std::string& name) {
    selectedMetric = name;
    // A comparison chosen for an earlier metric is not carried over.
    compareMetric = std::nullopt;
    selection = SidebarItem::labs;
}

void AppModel::stepRange(int delta) {
    // No selection counts as the dashboard; a screen without a period of its own is left alone.
    const auto period = screens.periods.find(selection().value_or(SidebarItem::dashboard));
    if (period == screens.periods.end()) return;
    const DefaultsKey& key = period->second;
    // The stored value wins if it can be read, then the key's fallback, then `all`.
    TimeRange current = TimeRange::fromRawValue(key.fallback.value_or("")).value_or(TimeRange::all);
    if (const auto stored = env_->defaults->string(key.name)) {
        if (const auto range = TimeRange::fromRawValue(*stored)) current = *range;
    }
    const auto& presets = TimeRange::presets();
    // A current range that matches no preset counts as the first one, so a step of +1 from it
    // leads to the second.
    long position = 0;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        if (presets[i].value() == current.value()) position = static_cast<long>(i);
    }
    // Steps stop at both ends: with five presets, +1 from index 4 stays at 4 and -1 from 0 stays
    // at 0. The sum is signed because it can fall below zero, and the list must not be empty, or
    // the upper bound would lie below the lower.
    position = std::clamp(position + delta, 0L, static_cast<long>(presets.size()) - 1);
    env_->defaults->set(key.name, std::string(presets[static_cast<std::size_t>(position)].rawValue()));
}

// Prefers the study's first picture, then a slice from its largest stack, then the first preview a
// viewer has. The files are named relative to the library, so without one there is no path.
std::optional<std::filesystem::path> AppModel::thumbnailPath(const zelt::ImagingStudy& study) const {
    if (!library()) return std::nullopt;
    std::optional<std::string> chosen;
    if (const auto pictures = study.pictureFiles(); !pictures.empty()) {
        chosen = pictures.front();
    } else if (const auto stacks = study.sliceStacks(); !stacks.empty()) {
        const auto* largest = &stacks.front();
        for (const auto& stack : stacks) {
            // Among stacks of equal size the first is kept.
            if (stack.files.size() > largest->files.size()) largest = &stack;
        }
        // The middle slice: index 4 of 9 files, index 0 of a single one.
        if (!largest->files.empty()) chosen = largest->files[largest->files.size() / 2];
    } else {
        for (const auto& viewer : study.viewers) {
            if (viewer.preview) {
                chosen = viewer.preview;
                break;
            }
        }
    }
    if (!chosen) return std::nullopt;
    return library()->paths().absolute(*chosen);
}

}  // namespace zeltara
