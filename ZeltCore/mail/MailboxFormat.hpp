#pragma once

namespace zelt::MailImport {

// How a mailbox keeps its messages on disk.
enum class MailboxFormat {
    emlx,     // a "*.mbox" folder of ".emlx" message files (a mail folder copied from another computer)
    mbox,     // one file of messages, each after a "From " line (Thunderbird, mutt, exports)
    maildir,  // a folder with "cur" and "new", one file per message (Evolution, KMail, mutt)
};

}  // namespace zelt::MailImport
