#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/store/PageFile.hpp"
#include "Zeltara/Model/DocRow.hpp"

class QScrollArea;
class QVBoxLayout;

namespace zeltara {

class RoundedPanel;

// The "English" and "Original" tabs: every page under the other with its number and text,
// the current page highlighted and scrolled to; or, without page text, why there is none (and,
// where "Process Now" is off, why: `processBlocked`; for a locked PDF, what becomes of its
// password: `lockedNote`).
// Entries are built as they scroll into view. Main thread only.
class PageTextPane final : public QWidget {
public:
    struct Actions {
        std::function<void(std::int64_t)> choosePage;
        std::function<void()> process;  // "Process Now"
    };

    PageTextPane(const DocRow& row, std::vector<zelt::PageFile> pages, std::string tab, std::int64_t page,
                 std::optional<std::string> processBlocked, const std::string& lockedNote,
                 std::optional<std::string> pagesProblem, Actions actions,
                 QWidget* parent = nullptr);

    // Highlights the page's entry and scrolls it to the top (animated unless `instantly`).
    void setCurrentPage(std::int64_t page, bool instantly = false);

private:
    QWidget* buildList();
    void buildEntries(std::size_t upTo);
    void scrollTo(std::int64_t page, bool instantly);

    std::vector<zelt::PageFile> pages_;
    std::string tab_;
    std::int64_t page_;
    std::optional<std::string> pagesProblem_;  // shown in place of, or above, the pages
    Actions actions_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::size_t built_ = 0;
    std::map<std::int64_t, QPointer<RoundedPanel>> entries_;
};

}  // namespace zeltara
