/*
 * Turns the counts of waiting work into at most one banner. The cases are tried in a fixed order,
 * documents to read first, then locked PDFs, then a health export, and the first that applies
 * supplies the icon, message and buttons. Nothing is stored, so equal counts give equal banners.
 */
#include "Zeltara/Dashboard/AttentionBanner.hpp"
#include "ZeltCore/util/Plural.hpp"
#include "Zeltara/Shared/Fmt.hpp"

namespace zeltara::dashboard {
namespace {

std::string counted(std::int64_t count, const std::string& noun) { return zelt::text::counted(count, noun); }

}  // namespace

std::optional<AttentionBanner> attentionBanner(const PendingCounts& counts) {
    if (counts.total() < 1) return std::nullopt;
    if (counts.processable >= 1) {
        std::string message = counted(counts.processable, "document") +
                              Fmt::pagesWaiting(counts.pages, counts.uncounted) + " waiting to be read";
        // With processable 3 and locked 1 the message ends in "; 1 more needs a password."; with
        // locked 2 it ends in "; 2 more need a password."
        if (counts.locked >= 1) message += "; " + std::to_string(counts.locked) + (counts.locked == 1 ? " more needs" : " more need") + " a password";
        return AttentionBanner{AttentionBanner::Case::documents, "tray.full", message + ".",
                               {BannerButton::review, BannerButton::processNow}};
    }
    if (counts.locked >= 1) {
        std::string message = counted(counts.locked, "password-protected PDF") + " can't be read until you enter " +
                              (counts.locked == 1 ? "its" : "their") + " password";
        if (counts.healthExports >= 1) message += "; a new Apple Health export is ready to import";
        return AttentionBanner{AttentionBanner::Case::locked, "lock.doc", message + ".",
                               {BannerButton::enterPasswords}};
    }
    // Reached only with healthExports of at least 1, since the total is at least 1 and both other
    // counts are below 1.
    return AttentionBanner{AttentionBanner::Case::healthExport, "heart.text.square",
                           "A new Apple Health export is ready to import.", {BannerButton::review}};
}

std::string buttonTitle(BannerButton button) {
    switch (button) {
    case BannerButton::review: return "Review";
    case BannerButton::processNow: return "Process Now";
    case BannerButton::enterPasswords: return "Enter Passwords\u2026";
    }
    return {};
}

bool processNowEnabled(bool isProcessing, bool hasAPIKey) { return !isProcessing && hasAPIKey; }


}  // namespace zeltara::dashboard
