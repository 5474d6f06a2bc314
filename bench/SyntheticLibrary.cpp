/*
 * Generates the content of a synthetic library: for each document a record, its pages and an
 * extraction, saved as JSON at the paths the Library gives, and separately the rows of the health
 * tables. The medical words are mixed into larger vocabularies for the page text, and the name
 * parts are combined into lists that the documents step through by number. Random values come from
 * one generator seeded by the options, so the order of the draws decides them, while drug names,
 * doses and diagnosis codes follow from the document number. The health rows use no randomness.
 */
#include "bench/SyntheticLibrary.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ZeltCore/health/Catalogue.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/JSONFile.hpp"

namespace zelt::bench {
namespace {

using namespace std::chrono;

// The position sets how common a word is in the page text: entry i lands at rank 20 * i, so the
// first is the most frequent word and the last sits at rank 940.
constexpr std::array<const char*, 48> slovak = {
    "pacient",    "vyšetrenie",  "krvný",     "obraz",       "hemoglobín", "leukocyty", "trombocyty",  "glukóza",
    "cholesterol", "kreatinín",  "močovina",  "pečeň",       "obličky",    "srdce",     "tlak",        "pulz",
    "odporúčanie", "kontrola",   "o",         "mesiac",      "liečba",     "diagnóza",  "nález",       "bez",
    "patologického", "zmeny",    "chronická", "anamnéza",    "alergia",    "negatívna", "lekár",       "ambulancia",
    "nemocnica",  "prepúšťacia", "správa",    "odber",       "výsledok",   "norma",     "zvýšený",     "znížený",
    "ultrazvuk",  "brucha",      "hrudník",   "röntgen",     "dávkovanie", "tablety",   "denne",       "ráno"};

// Has the same length as the Slovak list, so both vocabularies place their medical words at the
// same ranks.
constexpr std::array<const char*, 48> english = {
    "patient",   "examination", "blood",     "count",      "haemoglobin", "leukocytes", "platelets",  "glucose",
    "cholesterol", "creatinine", "urea",     "liver",      "kidneys",     "heart",      "pressure",   "pulse",
    "recommendation", "follow-up", "in",     "month",      "treatment",   "diagnosis",  "finding",    "without",
    "pathological", "changes",  "chronic",   "history",    "allergy",     "negative",   "physician",  "clinic",
    "hospital",  "discharge",   "report",    "sample",     "result",      "normal",     "raised",     "lowered",
    "ultrasound", "abdomen",    "chest",     "x-ray",      "dosage",      "tablets",    "daily",      "morning"};

// Every document measures these twelve; its remaining results rotate through the names below.
constexpr std::array<const char*, 12> analytes = {"Glucose",  "Haemoglobin", "Leukocytes", "Platelets",
                                                  "Creatinine", "Urea",      "ALT",        "AST",
                                                  "Total cholesterol", "LDL", "HDL",       "Triglycerides"};

// Joined with each of the three specimens these give 46 * 3 = 138 names, and 150 together with the
// twelve above.
constexpr std::array<const char*, 46> moreAnalytes = {
    "Sodium",       "Chloride",      "Calcium",        "Magnesium",     "Phosphate",     "Iron",
    "Ferritin",     "Transferrin",   "Vitamin B12",    "Folate",        "Vitamin D",     "TSH",
    "Free T4",      "Free T3",       "CRP",            "ESR",           "Albumin",       "Total protein",
    "Bilirubin",    "GGT",           "ALP",            "LDH",           "Amylase",       "Lipase",
    "Uric acid",    "Haematocrit",   "Erythrocytes",   "MCV",           "MCH",           "MCHC",
    "RDW",          "Neutrophils",   "Lymphocytes",    "Monocytes",     "Eosinophils",   "Basophils",
    "INR",          "APTT",          "Fibrinogen",     "D-dimer",       "Troponin",      "NT-proBNP",
    "PSA",          "Cortisol",      "Insulin",        "eGFR"};
constexpr std::array<const char*, 3> specimens = {"", " (capillary)", " (venous)"};

// Made-up drug and diagnosis names, one word each, so that no two merge into one row.
constexpr std::array<const char*, 15> stems = {"Zal", "Cor", "Vel", "Tri", "Mon", "Dex", "Pra", "Lor",
                                               "Ben", "Fen", "Cal", "Ner", "Sil", "Tor", "Quin"};
constexpr std::array<const char*, 20> drugEndings = {"oprine", "azole", "afil",  "ostin", "olol",  "idine", "amab",
                                                     "ozide",  "artan", "etine", "umab",  "afen",  "oxin",  "apam",
                                                     "ocin",   "ipride", "azem", "otide", "avir",  "afine"};
constexpr std::array<const char*, 10> diagnosisEndings = {"itis",   "osis",    "algia", "emia",  "opathy",
                                                          "ectasia", "omatosis", "uria", "plasia", "otrophy"};

}  // namespace

// Built on the first call and kept for the rest of the program, so the reference stays valid. 20
// endings with 15 stems give 300 names.
const std::vector<std::string>& syntheticMedicationNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        // The stem changes fastest, so neighbouring entries share an ending: 0 is "Zaloprine", 1
        // is "Coroprine" and 15 is "Zalazole".
        for (const char* ending : drugEndings)
            for (const char* stem : stems) all.push_back(std::string(stem) + ending);
        return all;
    }();
    return names;
}

// Built once, like the medication names, and in the same order: entry 37 is ending 2 with stem 7,
// "Loralgia".
const std::vector<std::string>& syntheticConditionNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const char* ending : diagnosisEndings)
            for (const char* stem : stems) all.push_back(std::string(stem) + ending);
        return all;
    }();
    return names;
}

const std::vector<std::string>& syntheticAnalyteNames() {
    static const std::vector<std::string> names = [] {
        // The twelve fixed names have to come first: writeSyntheticLibrary takes the first results
        // of each document from the front of this list and rotates through the rest.
        std::vector<std::string> all(analytes.begin(), analytes.end());
        for (const char* specimen : specimens)
            for (const char* name : moreAnalytes) all.push_back(std::string(name) + specimen);
        return all;
    }();
    return names;
}

namespace {

// A fixed base plus the document number, as 16 hex digits with leading zeros: 255 gives
// "000000005eed00ff". The buffer has one more place for the terminating zero.
std::string hexID(int n) {
    char id[17];
    std::snprintf(id, sizeof id, "%016x", 0x5eed0000u + static_cast<unsigned>(n));
    return id;
}

void save(const nlohmann::json& value, const std::filesystem::path& target) {
    std::filesystem::create_directories(target.parent_path());
    // The temporary stream is closed at the end of the statement, so nothing is left in its buffer
    // when save() returns. A file already at the target is replaced.
    std::ofstream(target, std::ios::binary) << encodeJSON(value);
}

}  // namespace

void writeSyntheticLibrary(const Library& library, const SyntheticOptions& options) {
    std::mt19937 random(options.seed);
    // Gives an index from 0 to size - 1; size must not be 0, as the subtraction would wrap around.
    auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };

    // Words of a page follow a Zipf distribution over a vocabulary of a few thousand words,
    // as in real reports: a handful of words on every page, most words on few pages. The
    // medical words sit every twentieth rank, from everywhere ("pacient") to rare ("ráno").
    auto vocabulary = [&](const auto& medical) {
        static constexpr const char* syllables[] = {"ka", "ro", "mi", "te", "lo", "vi", "na", "su",
                                                    "pe", "dra", "bu", "ze", "ho", "li", "cy", "for"};
        std::vector<std::string> words;
        std::size_t next = 0;
        // Each pass adds exactly one word, so a word's index is its rank, which the weights below
        // rely on.
        for (std::size_t rank = 0; words.size() < 3000; ++rank) {
            if (rank % 20 == 0 && next < medical.size()) {
                words.emplace_back(medical[next++]);
                continue;
            }
            std::string word;
            // Spells the low hex digits of r as syllables, three for even ranks and four for odd
            // ones. Rank 1 gives 7932, with the digits 12, 15, 14 and 1 from the low end, so
            // "hoforcyro". As 7919 is odd, ranks below 3000 with the same number of syllables get
            // different digits.
            for (std::size_t r = rank * 7919 + 13, n = 0; n < 3 + rank % 2; ++n, r /= 16) word += syllables[r % 16];
            words.push_back(std::move(word));
        }
        return words;
    };
    const std::vector<std::string> slovakWords = vocabulary(slovak);
    const std::vector<std::string> englishWords = vocabulary(english);
    std::vector<double> weights;
    // One set of weights serves both languages, since both vocabularies have 3000 words. Rank 0
    // weighs 1 and rank 940 weighs 1/941; scaled to a sum of 1, the first word makes up about 12 %
    // of the text.
    for (std::size_t rank = 0; rank < slovakWords.size(); ++rank) weights.push_back(1.0 / static_cast<double>(rank + 1));
    std::discrete_distribution<std::size_t> zipf(weights.begin(), weights.end());

    auto textOf = [&](const std::vector<std::string>& words, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            // Ends a sentence and a line after every twelve words; the text itself ends without a
            // full stop.
            if (i) text += (i % 12 == 0) ? ".\n" : " ";
            text += words[zipf(random)];
        }
        return text;
    };

    for (int n = 0; n < options.documents; ++n) {
        const std::string id = hexID(n);
        // A day from 2015-01-01 to 2024-12-28, as the largest offset is 3649. Documents can share
        // a day; the id in the file name keeps their paths apart.
        const auto day = sys_days{2015y / 1 / 1} + days{static_cast<int>(pick(3650))};
        const year_month_day date{day};
        char iso[16];
        std::snprintf(iso, sizeof iso, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()));

        // A clock that stands at 09:00 of the document's day, so the time it gives depends on the
        // drawn day and not on when the benchmark runs.
        const Clock added = [day] { return day + hours{9}; };
        // The path only names a PDF; none is written here. The second argument pads the 16-digit
        // id to 64 characters and so differs for each document.
        RecordFile record(id, id + std::string(48, '0'), "Labs/lab " + std::string(iso) + " " + id + ".pdf", FileType::pdf,
                          200000, day + hours{8}, added);
        record.status = DocumentStatus::processed;
        record.pageCount = options.pages;
        if (n % 10 == 0) record.user.tags = {"Lab", "yearly"};
        ProcessingInfo processing;
        processing.ocrModel = "vision-model";
        processing.extractionModel = "text-model";
        processing.processedAt = day + hours{10};
        // Taken from Library rather than written as a number, so the documents follow when the
        // version changes.
        processing.pipelineVersion = Library::pipelineVersion;
        record.processing = processing;
        save(record.toJSON(), library.recordPath(id));

        for (int p = 1; p <= options.pages; ++p) {
            PageFile page;
            page.page = p;
            page.source = "vision";
            page.language = "sk";
            // Transcription and translation are drawn separately, so the English text doesn't
            // render the Slovak one; they share only the word frequencies.
            page.transcription = textOf(slovakWords, options.wordsPerPage);
            page.translationEn = textOf(englishWords, options.wordsPerPage);
            page.model = "vision-model";
            page.pipelineVersion = Library::pipelineVersion;
            save(page.toJSON(), library.pagePath(id, p));
        }

        Extraction x;
        x.title = "Laboratory results " + std::string(iso);
        x.documentType = "lab_report";
        x.specialty = "internal medicine";
        x.providerName = "MUDr. Test";
        x.facilityName = "Poliklinika";
        x.primaryDate = iso;
        x.language = "Slovak";
        x.summaryEn = textOf(englishWords, 40);
        x.dates = {{iso, "collection", "Blood sample", 1}, {iso, "report", "Report", 1}};
        x.events = {{iso, "Blood test", "Routine laboratory check", 1, options.pages}};
        for (int o = 0; o < options.observations; ++o) {
            ExtractedObservation item;
            item.category = "lab";
            const std::vector<std::string>& names = syntheticAnalyteNames();
            const std::size_t rotating = names.size() - analytes.size();
            // The first twelve results have the same names in each document; the others move
            // through the remaining 138. With 30 results, document 0 takes offsets 12 to 29 and
            // document 1 takes 42 to 59, and document 23 is back at the names of document 0, as 23
            // * 30 = 5 * 138.
            item.name = static_cast<std::size_t>(o) < analytes.size()
                            ? names[static_cast<std::size_t>(o)]
                            : names[analytes.size() + static_cast<std::size_t>(n * options.observations + o) % rotating];
            // A random Slovak word, unrelated to the name above.
            item.nameOriginal = slovak[pick(slovak.size())];
            // From 1.0 to 90.9 in steps of 0.1.
            const double value = 1.0 + static_cast<double>(pick(900)) / 10.0;
            item.valueNum = value;
            item.valueText = std::to_string(static_cast<int>(value));
            item.unit = o % 3 == 0 ? "mg/dL" : "mmol/L";
            item.refRange = "3.9-5.6";
            // Deals the results out over the pages in turn, starting at 1. This needs
            // options.pages to be at least 1, as a remainder by 0 is undefined.
            item.page = 1 + o % options.pages;
            x.observations.push_back(std::move(item));
        }
        // Every document mentions the same pair, and a few of the rest of the vocabulary.
        x.conditions = {{"Hypertension", "Hypertenzia", "I10", "active", {}, 2}};
        x.medications = {{"Amlodipine", "5 mg", "daily", "oral", "current", {}, 2}};
        const std::vector<std::string>& drugs = syntheticMedicationNames();
        const std::vector<std::string>& diagnoses = syntheticConditionNames();
        for (std::size_t k = 0; k < 3; ++k) {
            // Each document takes the next three drugs, so 100 documents cover all 300 before the
            // list repeats. The dose depends on the drug's index alone: document 1 starts with
            // index 3, "Trioprine", which gets 20 mg wherever it appears.
            const std::size_t which = (static_cast<std::size_t>(n) * 3 + k) % drugs.size();
            x.medications.push_back({drugs[which], std::to_string(5 * (1 + which % 4)) + " mg", "daily", "oral",
                                     n % 7 == 0 ? "stopped" : "current", iso, 2});
        }
        const int diagnosis = n % static_cast<int>(diagnoses.size());
        char code[16];
        // Gives each diagnosis a code of its own, from Q00.0 to Q14.9: index 37 becomes "Q03.7".
        std::snprintf(code, sizeof code, "Q%02d.%d", diagnosis / 10, diagnosis % 10);
        x.conditions.push_back({diagnoses[static_cast<std::size_t>(diagnosis)], {}, code, "active", iso, 2});
        x.procedures = {{"Venipuncture", iso, 1}};
        x.checkups = std::vector<ExtractedCheckup>{{"General practitioner", "Všeobecný lekár", 24, "every two years", iso, {}, 3}};
        save(x.toJSON(), library.extractionPath(id));
    }
}

void writeSyntheticHealth(Database& db, long long lastDay) {
    // One transaction holds all the rows, as committing each of the many thousand inserts by
    // itself would be far slower.
    db.execute("BEGIN");
    // Numbers the samples 1, 2, 3 and so on across all types, starting over with each call.
    std::int64_t key = 0;
    for (const auto& [type, info] : health::catalogue()) {
        // The test for a measurement also guards the places below that dereference it.
        if (info.kind == "category" || !info.measurement) continue;
        db.run("INSERT OR REPLACE INTO health_types (type, name, kind, measurement, unit) VALUES (?, ?, ?, ?, 'u')",
               {type, info.name, info.kind, *info.measurement});
        // Both ends are included, which makes 3651 days.
        for (long long day = lastDay - 3650; day <= lastDay; ++day) {
            const std::string date = ISO::dayAfterEpoch(day);
            // A repeatable value from 50 to 89, as long as the day isn't negative. Seven shares no
            // factor with 40, so 40 days in a row give 40 different values, and the length of the
            // type's name shifts the series: day 18262 with a length of 10 gives 127844 % 40 = 4,
            // so 54.
            const double value = 50 + static_cast<double>((day * 7 + static_cast<long long>(type.size())) % 40);
            db.run("INSERT OR REPLACE INTO health_daily (date, type, value, min, max, count, unit) "
                   "VALUES (?, ?, ?, ?, ?, 1, 'u')",
                   {date, type, value, value - 5, value + 5});
            // These types also get single readings: one a day at 08:00, with equal start and end
            // and the same value as the daily row.
            if (*info.measurement == "sample")
                db.run("INSERT INTO health_samples (key, type, source, start_at, end_at, value_num, unit) "
                       "VALUES (?, ?, 'Watch', ?, ?, ?, 'u')",
                       {++key, type, date + "T08:00:00+01:00", date + "T08:00:00+01:00", value});
        }
    }
    db.execute("COMMIT");
}

}  // namespace zelt::bench
