#pragma once

// The mail import core: plain values and synchronous, stateless operations in the namespace
// zelt::MailImport, over the MIME reader zelt::MIMEPart.

#include "ZeltCore/mail/MIMEPart.hpp"
#include "ZeltCore/mail/MailImportEnvelope.hpp"
#include "ZeltCore/mail/MailImportExport.hpp"
#include "ZeltCore/mail/MailImportKeys.hpp"
#include "ZeltCore/mail/MailImportKeywords.hpp"
#include "ZeltCore/mail/MailImportRun.hpp"
#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/mail/MailImportState.hpp"
#include "ZeltCore/mail/MailImportStore.hpp"
#include "ZeltCore/mail/MailboxReader.hpp"
