/*
 * Writes two mail stores filled with fixed messages: a Thunderbird profile and a Maildir. Each
 * message is put together by mail(), given attachments where needed, turned into raw text by
 * build() and handed to a test builder that stores it. The stores mix the patient's health mail
 * with mail about the daughter and mail that has nothing to do with health. Dates, IDs and texts
 * are literals or shared constants, and the daughter's PDF comes from the caller. The path handed
 * back is that of Thunderbird's local Inbox.
 */
#include "tools/sample-library/SampleMailStores.hpp"

#include <vector>

#include "tests/support/MailStoreBuilder.hpp"
#include "tests/support/MailTreeBuilder.hpp"
#include "tools/sample-library/SampleDrawing.hpp"
#include "tools/sample-library/SamplePatient.hpp"

namespace zelt::sample {

namespace {

using test::TestMail;

// The recipient that mail() puts on each message, so both stores belong to the patient.
const std::string owner = std::string(patientName) + " <tomas.hrebenar@example.com>";

// Fills the fields that the messages share; attachments are set afterwards, which is why the
// variables that get them are not const. The id comes without angle brackets: a@b becomes <a@b>,
// and an empty id leaves messageID empty. The date is finished header text, so weekday, day and
// offset must be kept in agreement by hand.
TestMail mail(std::string from, std::string date, std::string subject, std::string id, std::string text) {
    TestMail m;
    m.from = std::move(from);
    m.to = owner;
    m.date = std::move(date);
    m.subject = std::move(subject);
    m.messageID = id.empty() ? "" : "<" + id + ">";
    m.text = std::move(text);
    return m;
}

std::string lipidReport() {
    using Kind = Block::Kind;
    // A table block leaves its lines empty and holds its rows, header first, in the third part.
    // The empty second part of the page means that there is no English text. Total cholesterol 5,1
    // is under its limit of 5,2 and glucose 5,4 lies within 3,9 – 5,6, while LDL 3,0 sits exactly
    // on the limit "< 3,0" and so is not below it.
    const Page page{{{Kind::letterhead, {"MEDILAB Trnava s.r.o.", "Laboratórium klinickej biochémie"}, {}},
                     {Kind::heading, {"VÝSLEDKY LABORATÓRNEHO VYŠETRENIA"}, {}},
                     text({"Pacient: " + std::string(patientName) + "    Dátum narodenia: 14.06.1979", "Odber: 12.11.2026"}),
                     {Kind::table,
                      {},
                      {{"Vyšetrenie", "Výsledok", "Jednotka", "Ref. hodnoty"},
                       {"Cholesterol celkový", "5,1", "mmol/l", "< 5,2"},
                       {"LDL cholesterol", "3,0", "mmol/l", "< 3,0"},
                       {"Glukóza", "5,4", "mmol/l", "3,9 – 5,6"}}}},
                    {}};
    // Returned as bytes, since this PDF is carried inside a mail and has no path of its own.
    return pdfBytes({page}, false, "Výsledky 12.11.2026");
}

// A Thunderbird profile: mail the sample imported before, new medical mail (one with an
// attachment, one with a single medical term), mail about the daughter and other mail, in the
// local Inbox and in the offline copies of an IMAP account.
std::filesystem::path writeThunderbird(const std::filesystem::path& folder, const std::string& childPDFName,
                                       const std::string& childPDF) {
    test::ThunderbirdBuilder thunderbird(folder, "k7m2p9qa.default-release");

    TestMail results = mail("MUDr. Oľga Mrázová <mrazova@pediatria-trnava.example>", "Wed, 4 Mar 2026 14:20:00 +0100",
                            "Výsledky vyšetrenia – Ema", std::string(childResultsID),
                            "Dobrý deň, pán Hrebeňár,\n\nv prílohe posielam výsledky vyšetrenia krvného obrazu Emy zo "
                            "03.03.2026. Všetko je v norme, kontrola netreba.\n\nS pozdravom\nMUDr. Oľga Mrázová, "
                            "ambulancia pre deti a dorast\n");
    // Name and bytes are passed through from the caller unchanged.
    results.attachments = {{childPDFName, "application/pdf", childPDF}};
    const TestMail followUp = mail(
        "Sestra Kardiológia <sestra@kardio-benova.example>", "Tue, 27 Oct 2026 09:05:00 +0100",
        "Potvrdenie termínu kontroly", std::string(followUpID),
        "Dobrý deň,\n\npotvrdzujeme Vám termín kardiologickej kontroly u MUDr. Lucie Beňovej 18.05.2027 o 9:30. "
        "Prineste si, prosím, záznam domácich meraní tlaku a zoznam liekov.\n\nSestra ambulancie\n");
    TestMail lipids = mail("Laboratórium MEDILAB <vysledky@medilab-trnava.example>", "Fri, 13 Nov 2026 11:42:00 +0100",
                           "Výsledky laboratórneho vyšetrenia 12.11.2026", "vysledky-2026-11-12@medilab-trnava.example",
                           "Dobrý deň,\n\nv prílohe Vám posielame výsledky z odberu krvi 12.11.2026 (cholesterol, "
                           "glukóza). Výsledky sme zaslali aj Vášmu lekárovi.\n\nLaboratórium MEDILAB Trnava\n");
    // The sampling date 12.11.2026 stands in the subject, the body, this file name and
    // lipidReport, so a change to one needs the others too. The mail itself is dated a day later.
    lipids.attachments = {{"Výsledky 12.11.2026.pdf", "application/pdf", lipidReport()}};
    const TestMail reminder = mail("Poliklinika Trnava <recepcia@poliklinika-trnava.example>",
                                   "Mon, 16 Nov 2026 08:15:00 +0100", "Pripomienka termínu",
                                   "pripomienka-2026-11@poliklinika-trnava.example",
                                   "Dobrý deň,\n\nnezabudnite na preventívnu prehliadku v piatok 27.11.2026 o 8:00.\n");
    // Mentions a visit to the doctor, yet comes from a school and concerns the daughter: a medical
    // word alone does not make a mail the patient's own.
    const TestMail school = mail("ZŠ Spartakovská <sekretariat@zs-spartakovska.example>", "Tue, 10 Nov 2026 13:05:00 +0100",
                                 "Ospravedlnenie – Ema", "ospravedlnenie-2026-11@zs-spartakovska.example",
                                 "Dobrý deň,\n\nVaša dcéra Ema chýbala 9.11. pre návštevu u lekára. Prosíme o "
                                 "ospravedlnenie v žiackej knižke.\n\nSekretariát školy\n");
    const TestMail reunion = mail("Peter Kováč <peter.kovac@example.com>", "Sat, 7 Nov 2026 19:30:00 +0100",
                                  "Stretnutie spolužiakov", "stretnutie-2026@example.com",
                                  "Ahoj Tomáš,\n\nstretneme sa v sobotu o šiestej v kaviarni na námestí. Prídeš?\n\nPeter\n");
    const TestMail invoice = mail("Zákaznícky servis <faktury@energia.example>", "Thu, 5 Nov 2026 07:00:00 +0100",
                                  "Faktúra za október", "faktura-2026-10@energia.example",
                                  "Dobrý deň,\n\nv prílohe je faktúra za október. Výpis z účtu nájdete v zákazníckej zóne.\n");
    // Listed oldest first, from 4 March and 27 October to 5, 7, 10, 13 and 16 November, which
    // differs from the order of the variables above. A new message should go in at its date to
    // keep this.
    thunderbird.mailbox("Mail", "Local Folders", "Inbox",
                        test::mbox({results.build(), followUp.build(), invoice.build(), reunion.build(), school.build(),
                                    lipids.build(), reminder.build()}));

    const TestMail flu = mail("MUDr. Ján Novotný <ambulancia@vseobecny-lekar.example>", "Wed, 18 Nov 2026 10:10:00 +0100",
                              "Očkovanie proti chrípke", "ockovanie-2026@vseobecny-lekar.example",
                              "Dobrý deň,\n\nvakcína proti chrípke je k dispozícii. Očkovanie v ambulancii každý utorok "
                              "8:00 – 10:00, prineste kartu poistenca.\n\nMUDr. Ján Novotný, všeobecný lekár\n");
    thunderbird.mailbox("ImapMail", "imap.posta.example", "INBOX", test::mbox({flu.build()}));
    const TestMail knee = mail("Ortopédia Trnava <ortopedia@nemocnica-trnava.example>", "Thu, 12 Nov 2026 15:40:00 +0100",
                               "Kontrola kolena – správa", "ortopedia-2026-11@nemocnica-trnava.example",
                               "Dobrý deň,\n\nposielame správu z ortopedickej kontroly ľavého kolena: stav stabilizovaný, "
                               "odporúčame rehabilitáciu a kontrolu o rok.\n\nOrtopedická ambulancia\n");
    // A folder below the account's INBOX with a non-ASCII name, so readers of this store meet both
    // nesting and accents.
    thunderbird.mailbox("ImapMail", "imap.posta.example", "INBOX/Lekári", test::mbox({knee.build()}));
    // Repeats the names given to the first mailbox call, so the two must change together.
    return thunderbird.profile() / "Mail" / "Local Folders" / "Inbox";
}

// A Maildir as a mail fetcher leaves it: read mail in "cur" with its flags, unread in "new",
// a folder of its own for health mail, one message without a Message-ID.
void writeMaildir(const std::filesystem::path& maildir) {
    const TestMail skin = mail("Dermatológia Trnava <objednavky@derma-trnava.example>", "Tue, 17 Nov 2026 09:00:00 +0100",
                               "Objednanie na dermatológiu", "derma-2026-11@derma-trnava.example",
                               "Dobrý deň,\n\nste objednaný na dermatologické vyšetrenie znamienok 3.12.2026 o 10:20 "
                               "u MUDr. Kataríny Šimkovej.\n\nDermatologická ambulancia\n");
    // In a Maildir file name the letters after ":2," are flags; S marks the message as seen.
    test::maildirMessage(maildir, "cur", "1763366400.M101P2001.sample:2,S", skin.build());
    const TestMail books = mail("Kníhkupectvo <objednavky@knihy.example>", "Wed, 18 Nov 2026 17:45:00 +0100",
                                "Vaša objednávka bola odoslaná", "objednavka-2026-11@knihy.example",
                                "Dobrý deň,\n\nVaša objednávka kníh bola odoslaná a doručíme ju do troch dní.\n");
    // Unread mail in "new" has no flag suffix yet.
    test::maildirMessage(maildir, "new", "1763484300.M102P2001.sample", books.build());
    // The empty fourth argument is what leaves this message without a Message-ID.
    const TestMail pharmacy = mail("Lekáreň pri nemocnici <lekaren@nemocnica-trnava.example>",
                                   "Thu, 19 Nov 2026 12:30:00 +0100", "Recept pripravený", "",
                                   "Dobrý deň,\n\nVáš liek na predpis (recept od MUDr. Beňovej) je pripravený na "
                                   "vyzdvihnutie v lekárni.\n");
    // The leading dot marks a subfolder in the Maildir++ layout. The flags RS mean replied and
    // seen, written in alphabetical order as the format asks.
    test::maildirMessage(maildir / ".Zdravie", "cur", "1763551800.M103P2001.sample:2,RS", pharmacy.build());
}

}  // namespace

std::filesystem::path writeMailStores(const std::filesystem::path& folder, const std::string& childPDFName,
                                      const std::string& childPDF) {
    writeMaildir(folder / "Maildir");
    // Named as in a home folder; it also lists the Thunderbird mailboxes before the Maildir's,
    // so the Inbox the sample imported from is the first of that name.
    return writeThunderbird(folder / ".thunderbird", childPDFName, childPDF);
}

}  // namespace zelt::sample
