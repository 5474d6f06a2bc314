#pragma once

// The sample's own mail stores, for picturing and testing the mail import on real layouts: a
// small Thunderbird profile and a Maildir in "Mail stores" of the sample library. Their files
// have no document extensions, so the scan of the Medical folder never takes them for
// documents; scripts and tests point "Zelt_MAIL_ROOT" at the folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace zelt::sample {

// The folder of the stores in the sample library.
inline constexpr std::string_view mailStoresFolder = "Mail stores";

// The two messages the sample has already imported, both in the Thunderbird profile's local
// Inbox.
inline constexpr std::string_view childResultsID = "ema-2026-03@pediatria-trnava.example";
inline constexpr std::string_view followUpID = "termin-2027-05@kardio-benova.example";

// Writes the stores into `folder` and gives the path of the Thunderbird profile's local Inbox.
// `childPDFName` and `childPDF` are the child's result, attached to its message.
std::filesystem::path writeMailStores(const std::filesystem::path& folder, const std::string& childPDFName,
                                      const std::string& childPDF);

}  // namespace zelt::sample
