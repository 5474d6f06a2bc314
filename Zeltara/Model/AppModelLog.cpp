#include <QTime>

#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Model/AppModel.hpp"

namespace zeltara {
namespace {

constexpr std::size_t logLimit = 2000;

}  // namespace

void AppModel::append(const std::string& message) {
    const std::string line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString() + "  " + message;
    log.update([&](std::vector<std::string>& lines) {
        lines.push_back(line);
        if (lines.size() > logLimit) lines.erase(lines.begin(), lines.end() - logLimit);
    });
}

void AppModel::perf(const std::string& label, double seconds) {
    if (!perfPath_) return;
    const std::string line = label + ": " + zelt::numbers::fixed(seconds * 1000, 1) + " ms";
    perfLines.update([&](std::vector<std::string>& lines) { lines.push_back(line); });
    std::string text;
    for (std::size_t i = 0; i < perfLines().size(); ++i) text += (i ? "\n" : "") + perfLines()[i];
    try {
        zelt::writeFileAtomically(*perfPath_, text);
    } catch (const std::exception&) {
        // The lines stay in memory; the next line writes them all again.
    }
}

}  // namespace zeltara
