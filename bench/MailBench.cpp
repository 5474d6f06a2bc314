// The mail import on a generated mbox file: lists it as a mailbox (one pass to count its
// messages), then scans it (every message read, classified and given a status) with progress,
// and prints both times and the program's peak memory, which must not grow with the file.
// Then it imports M of the messages the scan offers into an empty library, alternately with
// the export alone (the texts and attachments, nothing recorded), and prints the median times
// and the median of the pair-by-pair ratios import / export: what keeping the import state
// costs (goal: at most 1.30 for 3,000 messages).
//
//   zelt_mail_bench [--messages N] [--import M] [--pairs P] [--dir FOLDER]
//
// N messages (default 10,000): letters from clinics, laboratories, shops and friends, one in
// ten carrying a PDF of about 300 KB, some quoting "From " lines, some without a Message-ID.
// M defaults to 3,000 (0 leaves the import out), P to 5 pairs.
// The file is written inside FOLDER (default: $TMPDIR, else /tmp) and removed at the end.

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "ZeltCore/mail/MailImportRun.hpp"
#include "ZeltCore/mail/MailImportScan.hpp"
#include "ZeltCore/mail/MailImportStore.hpp"
#include "ZeltCore/util/Base64.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "bench/BenchRun.hpp"

using namespace zelt;
namespace fs = std::filesystem;
using bench::seconds;

namespace {

std::string mb(double bytes) { return numbers::fixed(bytes / 1e6, 1) + " MB"; }

double peakMemory() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

struct Sender {
    const char* from;
    const char* subject;
    const char* text;
};

const Sender senders[] = {
    {"Laboratórium MEDILAB <vysledky@medilab.example>", "Výsledky laboratórneho vyšetrenia",
     "Dobrý deň,\nv prílohe posielame výsledky z odberu krvi (cholesterol, glukóza, krvný obraz). Výsledky sme "
     "zaslali aj Vášmu lekárovi.\n"},
    {"Ambulancia kardiológie <sestra@kardio.example>", "Potvrdenie termínu kontroly",
     "Dobrý deň,\npotvrdzujeme termín kardiologickej kontroly. Prineste si záznam meraní tlaku a zoznam liekov.\n"},
    {"Kníhkupectvo <objednavky@knihy.example>", "Vaša objednávka bola odoslaná",
     "Dobrý deň,\nVaša objednávka kníh bola odoslaná a doručíme ju do troch dní.\n"},
    {"Peter Kováč <peter@example.com>", "Stretnutie v sobotu",
     "Ahoj,\nstretneme sa v sobotu o šiestej v kaviarni na námestí.\n\n>From the old message: who brings the cake?\n"},
    {"Energia <faktury@energia.example>", "Faktúra za mesiac", "Dobrý deň,\nv prílohe je faktúra. Výpis z účtu nájdete v zákazníckej zóne.\n"},
    {"Clinic Portal <noreply@portal.example>", "Your appointment and prescription refill",
     "Hello,\nyour doctor approved the prescription refill; the pharmacy will call you. Appointment: next week.\n"},
};

// One message; every tenth carries a PDF of about 300 KB.
std::string message(int n, const std::string& pdfBase64) {
    const Sender& sender = senders[n % std::size(senders)];
    const int day = 1 + n % 28;
    std::string text = "From: " + std::string(sender.from) + "\nTo: Owner <owner@example.com>\nDate: Tue, " +
                       std::to_string(day) + " Mar 2024 10:00:00 +0100\nSubject: " + sender.subject + " " +
                       std::to_string(n) + "\n";
    if (n % 50 != 7) text += "Message-ID: <bench-" + std::to_string(n) + "@example>\n";
    text += "MIME-Version: 1.0\n";
    std::string body;
    for (int i = 0; i < 12; ++i) body += sender.text;
    if (n % 10 != 3) return text + "Content-Type: text/plain; charset=utf-8\n\n" + body;
    return text + "Content-Type: multipart/mixed; boundary=\"B\"\n\n--B\nContent-Type: text/plain; charset=utf-8\n\n" + body +
           "\n--B\nContent-Type: application/pdf\nContent-Transfer-Encoding: base64\nContent-Disposition: attachment; "
           "filename=\"vysledky-" + std::to_string(n) + ".pdf\"\n\n" + pdfBase64 + "\n--B--\n";
}

std::string wrappedBase64(std::size_t bytes) {
    std::string raw(bytes, '\0');
    std::uint32_t seed = 12345;
    for (char& c : raw) {
        seed = seed * 1664525 + 1013904223;
        c = static_cast<char>(seed >> 24);
    }
    const std::string encoded = base64Encode(raw);
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); i += 76) out += encoded.substr(i, 76) + "\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 10'000;
    std::size_t importCount = 3'000;
    bench::RunOptions options = bench::parseRunOptions(argc, argv, 0);
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--messages") count = static_cast<int>(numbers::parseInteger(argv[i + 1]).value_or(count));
        if (std::string(argv[i]) == "--import")
            importCount = static_cast<std::size_t>(numbers::parseInteger(argv[i + 1]).value_or(3'000));
    }
    const bench::WorkFolder folder(options, "zelt-mail-bench-");
    if (!folder.path) return 1;
    const fs::path mbox = *folder.path / "mutt" / "inbox";
    fs::create_directories(mbox.parent_path());

    const double writing = seconds([&] {
        const std::string pdf = wrappedBase64(300'000);
        std::ofstream out(mbox, std::ios::binary);
        for (int n = 0; n < count; ++n) out << "From - Tue Mar  5 10:00:00 2024\n" << message(n, pdf) << "\n";
    });
    std::cout << "mbox: " << count << " messages, " << mb(static_cast<double>(fs::file_size(mbox))) << " (written in "
              << numbers::fixed(writing, 1) << " s)\n";

    std::vector<MailImport::Mailbox> boxes;
    const double listing = seconds([&] { boxes = MailImport::mailboxes({*folder.path / "no home", *folder.path}); });
    if (boxes.size() != 1) {
        std::cerr << "the mbox was not listed as one mailbox\n";
        return 1;
    }
    std::cout << "listing: " << numbers::fixed(listing, 2) << " s (" << boxes[0].messageCount << " messages counted)\n";

    MailImport::ScanResult result;
    const double scanning = seconds([&] {
        result = MailImport::scan(boxes[0], *folder.path / "Medical" / "Mail", MailImport::State{},
                                  [](const ProgressStep& step) {
                                      if (step.done % 2000 == 0) std::cout << "  " << step.done << " of " << step.total << "\n";
                                  });
    });
    std::int64_t importable = 0;
    for (const MailImport::Message& m : result.messages) importable += m.canImport() ? 1 : 0;
    std::cout << "scan: " << numbers::fixed(scanning, 2) << " s for " << result.messages.size() << " messages ("
              << importable << " to import, " << result.passedOver.size() << " passed over), "
              << numbers::fixed(static_cast<double>(result.messages.size()) / scanning, 0) << " messages/s\n";
    std::cout << "peak memory " << mb(peakMemory()) << " for a file of " << mb(static_cast<double>(fs::file_size(mbox)))
              << "\n";
    if (importCount == 0) return 0;

    std::vector<MailImport::Message> chosen;
    for (const MailImport::Message& m : result.messages) {
        if (m.canImport() && chosen.size() < importCount) chosen.push_back(m);
    }
    const fs::path medical = *folder.path / "Medical";
    const LibraryPaths paths(medical);
    // Each run starts from an empty library; emptying it is not timed.
    const auto fresh = [&] {
        fs::remove_all(medical);
        fs::create_directories(paths.dataDir());
    };
    std::int64_t written = 0;
    const bench::Pairs times = bench::alternate(
        options.pairs,
        [&] {
            fresh();
            return seconds([&] { written = MailImport::importMessages(chosen, boxes[0], paths, false).result.messages; });
        },
        [&] {
            fresh();
            MailImport::State state;
            return seconds([&] {
                MailImport::exportMessages(chosen, boxes[0].name, boxes[0].path, MailImport::exportFolder(paths), state, false);
            });
        });
    fs::remove_all(medical);
    std::cout << "import of " << written << " messages: " << bench::describeSeconds(times.a) << "; the export alone "
              << bench::describeSeconds(times.b) << "; import / export "
              << bench::describeSpread(bench::spreadOf(times.ratios()), times.a.size()) << "; goal \u2264 1.30\n";
    return 0;
}
