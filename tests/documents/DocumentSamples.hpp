/*
 * Builds document rows and mail envelopes from the few values a test cares about, deriving file
 * name and path from the id, so that doc("a", "A") stands for Letters/a.pdf.
 */
#pragma once

// Small document lists and mail maps for the Documents screen's tests.

#include <map>
#include <optional>
#include <string>

#include "ZeltCore/mail/MailImportEnvelope.hpp"
#include "Zeltara/Model/DocRow.hpp"

namespace zeltara::test {

inline DocRow doc(std::string id, std::string title, std::optional<std::string> date = std::nullopt,
                  zelt::IndexStatus status = zelt::IndexStatus::processed) {
    DocRow row;
    // Copied rather than moved, because the file name below is still built from the id.
    row.id = id;
    row.title = std::move(title);
    row.filename = id + ".pdf";
    row.path = "Letters/" + row.filename;
    row.fileType = zelt::FileType::pdf;
    row.status = status;
    row.docDate = std::move(date);
    return row;
}

inline zelt::MailImport::Envelope envelope(std::string from, std::string subject) {
    zelt::MailImport::Envelope made;
    made.from = std::move(from);
    made.subject = std::move(subject);
    return made;
}

}  // namespace zeltara::test
