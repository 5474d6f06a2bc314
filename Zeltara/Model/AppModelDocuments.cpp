#include <algorithm>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/library/LibrarySession.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/BackgroundJob.hpp"

namespace zeltara {

void AppModel::merge(const std::vector<std::string>& ids, const std::string& into, bool trashOthers) {
    if (library()) {
        try {
            library()->merge(ids, into);
            if (trashOthers) {
                std::vector<std::string> others;
                for (const std::string& id : ids) {
                    if (id != into) others.push_back(id);
                }
                library()->trash(others);
            }
        } catch (const std::exception& error) {
            alertMessage = std::string(error.what());
        }
        reload();
    }
    selectedDocIDs = std::set<std::string>{into};
}

bool AppModel::unlock(const std::string& id, const std::string& password) {
    if (!library()) return false;
    zelt::Settings fresh = env_.loadSettings();
    bool unlocked = false;
    try {
        library()->unlock(id, password, fresh);
        settings = fresh;
        unlocked = true;
    } catch (const std::exception& error) {
        alertMessage = std::string(error.what());
    }
    reload();
    return unlocked;
}

void AppModel::confirmTrash() {
    const std::vector<std::string> ids = trashTargets();
    if (library()) {
        try {
            library()->trash(ids);
        } catch (const std::exception& error) {
            alertMessage = std::string(error.what());
        }
        reload();
    }
    if (alertMessage() && !hasFullDiskAccess()) showFullDiskAccessPrompt = true;
    selectedDocIDs.modify([&](std::set<std::string>& selected) {
        for (const std::string& id : ids) selected.erase(id);
    });
    trashTargets = std::vector<std::string>{};
}

void AppModel::updateEdits(const std::string& id, const std::function<void(zelt::UserEdits&)>& edit) {
    if (!library()) {
        reload();
        return;
    }
    try {
        library()->updateUserEdits(id, edit);
    } catch (const std::exception& error) {
        append("Save failed: " + std::string(error.what()));
        return;
    }
    reload();
}

std::optional<DocRow> AppModel::document(const std::optional<std::string>& id) const {
    if (!id) return std::nullopt;
    for (const DocRow& row : documents()) {
        if (row.id == *id) return row;
    }
    return std::nullopt;
}

std::vector<DocRow> AppModel::activeDocuments() const {
    std::vector<DocRow> rows;
    for (const DocRow& row : documents()) {
        if (zelt::isActive(row.status)) rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> AppModel::allTags() const {
    std::map<std::string, std::int64_t> counts;
    for (const DocRow& row : documents()) {
        for (const std::string& tag : row.tagList()) ++counts[tag];
    }
    std::vector<std::pair<std::string, std::int64_t>> ordered(counts.begin(), counts.end());
    // The map is in plain text order already; a stable sort by count keeps it for ties.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> tags;
    for (auto& entry : ordered) tags.push_back(std::move(entry.first));
    return tags;
}

std::map<std::string, std::int64_t> AppModel::threadSizes() const {
    std::map<std::string, std::int64_t> sizes;
    for (const auto& entry : emails()) ++sizes[entry.second.thread()];
    return sizes;
}

void AppModel::duplicateCandidates(std::function<void(std::vector<std::vector<std::string>>)> done) {
    const SessionRef target = session();
    if (!target) {
        done({});
        return;
    }
    runInBackground(
        this,
        [target] {
            try {
                return target->reader().duplicateCandidates();
            } catch (const std::exception&) {
                return std::vector<std::vector<std::string>>{};
            }
        },
        std::move(done));
}

}  // namespace zeltara
