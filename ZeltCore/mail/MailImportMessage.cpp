/*
 * Derives answers from a message's stored fields each time they are asked for, so nothing needs
 * refreshing when a scan changes the subject, status or attachments of a message.
 */
#include "ZeltCore/mail/MailImportMessage.hpp"

#include "ZeltCore/mail/MailImportKeys.hpp"

namespace zelt::MailImport {

std::string Message::thread() const { return threadKey(subject); }

std::vector<Attachment> Message::realAttachments() const {
    std::vector<Attachment> real;
    for (const Attachment& attachment : attachments) {
        if (!attachment.decorative && !attachment.isCalendar) real.push_back(attachment);
    }
    return real;
}

bool Message::canImport() const {
    return status.isNew() && (kind == Kind::medical || kind == Kind::possiblyMedical);
}

}  // namespace zelt::MailImport
