#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ZeltCore/imaging/ImagingStudy.hpp"
#include "Zeltara/Measurements/Analyte.hpp"
#include "Zeltara/Model/DocRow.hpp"
#include "Zeltara/Model/SidebarItem.hpp"

namespace zeltara {

// What an entry of the command palette does when it is run.
enum class PaletteAction {
    goTo,           // select `screen`
    visitSummary,
    newChat,
    startVoice,
    scan,
    open3D,         // open the newest study with a 3D viewer (`target`, or none)
    metric,         // show measurement `target` on Labs & Vitals
    study,          // show imaging study `target`
    document,       // open document `target`
    dataQuality,
    mailImport,
    search,         // full-text search for `target`
    ask,            // send `target` to the assistant
};

struct PaletteItem {
    std::string id;
    std::string title;
    std::string subtitle;
    std::string icon;  // symbol name
    std::string kind;
    PaletteAction action = PaletteAction::goTo;
    std::optional<SidebarItem> screen;
    std::optional<std::string> target;

    bool operator==(const PaletteItem&) const = default;
};

// The model's lists the palette searches; copied out of the model so the ranking is a plain
// function.
struct PaletteSources {
    std::vector<Analyte> analytes;
    std::vector<zelt::ImagingStudy> studies;
    std::vector<DocRow> documents;  // the active documents, in the model's order
    bool hasAPIKey = false;
    // Whether the window can show these sheets; their entries are left out until it can.
    bool offersVisitSummary = true;
    bool offersMailImport = true;
};

// Every entry for a query, in the palette's fixed order (no scoring).
std::vector<PaletteItem> paletteItems(const PaletteSources& sources, const std::string& query);

// Whether every blank-separated word of `query` occurs in `text`, ignoring case.
bool paletteMatches(const std::string& text, const std::string& query);

// The highlighted row as the keys move it; always inside a list of `count` entries (0 when
// it is empty), also after the list shrank.
std::size_t clampHighlight(std::size_t index, std::size_t count);
std::size_t highlightDown(std::size_t index, std::size_t count);
std::size_t highlightUp(std::size_t index, std::size_t count);

inline constexpr std::size_t paletteDrawnRows = 40;

}  // namespace zeltara
