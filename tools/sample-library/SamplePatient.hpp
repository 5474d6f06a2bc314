#pragma once

// The fictional patient of the sample library and the fixed day the library is made on.
// Every name here is invented.

#include <string>
#include <string_view>
#include <vector>

#include "tools/sample-library/SampleDocument.hpp"

namespace zelt::sample {

inline constexpr std::string_view patientName = "Tomáš Hrebeňár";
// The name as the letters print it.
inline const std::string patient(patientName);
inline constexpr std::string_view birthDay = "1979-06-14";
inline constexpr std::string_view birthDayPrinted = "14.06.1979";
inline constexpr std::string_view childName = "Ema Hrebeňárová";
// The day the sample library is made on; planned visits lie after it.
inline constexpr std::string_view today = "2026-11-20";

// "2024-03-05" as "05.03.2024".
std::string printedDay(std::string_view isoDay);
// A number with `decimals` digits and a decimal comma.
std::string commaNumber(double value, int decimals);
// A value in [-1, 1] that depends only on the two texts.
double jitter(std::string_view a, std::string_view b);

// The page blocks of a printed letter: a letterhead, a heading, then the body.
Page letterPage(std::vector<std::string> letterhead, std::string heading, std::vector<Block> body,
                std::string englishHeading, std::vector<Block> englishBody);

// A text block of lines.
Block text(std::vector<std::string> lines);
// Completes a letter's extraction: the primary date, the patient's birth date when the paper
// names it, one event when none was given and an empty check-up list.
void finish(Extraction& e, const std::string& day, bool birth = true);

std::vector<Document> labReports();
std::vector<Document> letters();
std::vector<Document> edgeCases();
// A phone photo of the report's first page: the same date, type and title.
Document duplicateOf(const Document& report);
// The child's result that arrives as an e-mail attachment; its path is the attachment's name.
Document childResult();

}  // namespace zelt::sample
