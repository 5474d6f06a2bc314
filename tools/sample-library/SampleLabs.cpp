// The laboratory reports: a full yearly check and, once the statin was started, spring
// controls of lipids and glucose. Values follow slow trends with a little scatter.

#include <cmath>
#include <functional>
#include <optional>

#include "ZeltCore/util/Numbers.hpp"
#include "tools/sample-library/SamplePatient.hpp"

namespace zelt::sample {

namespace {

using Kind = Block::Kind;

// One line of a report's table. The lists below brace-initialise it by position, so a field added
// in the middle shifts the values after it in each list.
struct Analyte {
    // Also the key for the scatter in section and for picking the control analytes in report, so a
    // rename changes more than the printed label.
    std::string name;  // the canonical English name
    std::string sk;
    std::string cs;
    std::string de;
    std::string unit;
    // Either limit may be missing: with one limit the range is open to the other side, and with
    // none no range is printed.
    std::optional<double> low;
    std::optional<double> high;
    // Applies to the result and to the printed limits alike; the result is rounded to it before it
    // is flagged.
    int decimals = 1;
    // The value at a time in years since 2016-01-01 and whether the statin is taken.
    std::function<double(double years, bool statin)> value;
    // Read only when `value` is empty; such a row gets no number and no flag.
    std::string textValue;  // for qualitative results ("negat."), instead of `value`
};

// Turns an ISO day into years since January 2016, in steps of a month: "2022-10-10" gives 6 + 9 /
// 12 = 6.75. The day of the month is ignored. The text must have a four-digit year and a two-digit
// month, since the parts are cut by position and std::stod throws on text that is no number.
double years(const std::string& day) {
    const double y = std::stod(day.substr(0, 4));
    const double m = std::stod(day.substr(5, 2));
    return (y - 2016) + (m - 1) / 12.0;
}

// Haemoglobin prints both limits, "135 – 175", total cholesterol only "<" and its upper limit, and
// eGFR "> 90". An empty result tells section to leave the observation's range unset.
std::string rangeText(const Analyte& a) {
    if (a.low && a.high) return commaNumber(*a.low, a.decimals) + " – " + commaNumber(*a.high, a.decimals);
    if (a.high) return "< " + commaNumber(*a.high, a.decimals);
    if (a.low) return "> " + commaNumber(*a.low, a.decimals);
    return "";
}

// Haemoglobin alone drifts, from 149 down to 144.7 in October 2026 (t = 10.75). The other values
// are constant here and vary only through the scatter that section adds, well inside their limits.
std::vector<Analyte> bloodCount() {
    return {
        {"Hemoglobin", "Hemoglobín", "Hemoglobin", "Hämoglobin", "g/l", 135, 175, 0,
         [](double t, bool) { return 149 - 0.4 * t; }, ""},
        {"WBC", "Leukocyty", "Leukocyty", "Leukozyten", "10^9/l", 4.0, 10.0, 1, [](double, bool) { return 6.4; }, ""},
        {"RBC", "Erytrocyty", "Erytrocyty", "Erythrozyten", "10^12/l", 4.3, 5.7, 2, [](double, bool) { return 4.95; }, ""},
        {"Hematocrit", "Hematokrit", "Hematokrit", "Hämatokrit", "l/l", 0.40, 0.50, 2, [](double, bool) { return 0.44; }, ""},
        {"MCV", "MCV", "MCV", "MCV", "fl", 80, 100, 0, [](double, bool) { return 89; }, ""},
        {"Platelets", "Trombocyty", "Trombocyty", "Thrombozyten", "10^9/l", 150, 400, 0,
         [](double, bool) { return 236; }, ""},
    };
}

// Several trends are laid out to cross a limit over the years. Before scatter, uric acid reaches
// 352 + 8.5 * 7.75 = 417.9 in October 2023, which rounds to 418 and is above 417. HbA1c gets there
// last: 42.3 in October 2025 rounds to 42 and is still normal, 43.1 a year later is high.
std::vector<Analyte> chemistry() {
    return {
        {"Glucose (fasting)", "Glukóza nalačno", "Glukóza nalačno", "Glukose nüchtern", "mmol/l", 3.9, 5.6, 1,
         [](double t, bool) { return 5.2 + 0.09 * t; }, ""},
        {"HbA1c", "HbA1c (IFCC)", "HbA1c (IFCC)", "HbA1c", "mmol/mol", 20, 42, 0,
         [](double t, bool) { return 34 + 0.85 * t; }, ""},
        {"Creatinine", "Kreatinín", "Kreatinin", "Kreatinin", "µmol/l", 62, 106, 0,
         [](double t, bool) { return 82 + 1.3 * t; }, ""},
        {"eGFR", "eGFR (CKD-EPI)", "eGFR (CKD-EPI)", "eGFR", "ml/min/1,73 m²", 90, std::nullopt, 0,
         [](double t, bool) { return 101 - 1.3 * t; }, ""},
        {"Urea", "Urea", "Urea", "Harnstoff", "mmol/l", 2.8, 8.1, 1, [](double, bool) { return 5.1; }, ""},
        {"Uric acid", "Kyselina močová", "Kyselina močová", "Harnsäure", "µmol/l", 202, 417, 0,
         [](double t, bool) { return 352 + 8.5 * t; }, ""},
        {"ALT", "ALT", "ALT", "GPT (ALT)", "µkat/l", 0.10, 0.78, 2, [](double t, bool) { return 0.52 + 0.03 * t; }, ""},
        {"AST", "AST", "AST", "GOT (AST)", "µkat/l", 0.10, 0.72, 2, [](double, bool) { return 0.44; }, ""},
        {"GGT", "GMT", "GGT", "Gamma-GT", "µkat/l", 0.14, 1.68, 2, [](double, bool) { return 0.61; }, ""},
        {"Total bilirubin", "Bilirubín celkový", "Bilirubin celkový", "Bilirubin gesamt", "µmol/l", 3.4, 20.5, 1,
         [](double, bool) { return 13.2; }, ""},
    };
}

// Without the statin, total cholesterol, LDL and triglycerides climb with time; with it each takes
// a fixed value inside its range, whatever the year. Before scatter, LDL is 3.25 + 0.1 * 5.75 =
// 3.83 in October 2021, above the limit of 3.0, and 2.35 a year later. HDL ignores the flag.
std::vector<Analyte> lipids() {
    return {
        {"Total cholesterol", "Cholesterol celkový", "Cholesterol celkový", "Cholesterin gesamt", "mmol/l",
         std::nullopt, 5.0, 2, [](double t, bool statin) { return statin ? 4.25 : 5.35 + 0.12 * t; }, ""},
        {"LDL cholesterol", "LDL cholesterol", "LDL cholesterol", "LDL-Cholesterin", "mmol/l", std::nullopt, 3.0, 2,
         [](double t, bool statin) { return statin ? 2.35 : 3.25 + 0.1 * t; }, ""},
        {"HDL cholesterol", "HDL cholesterol", "HDL cholesterol", "HDL-Cholesterin", "mmol/l", 1.0, std::nullopt, 2,
         [](double, bool) { return 1.18; }, ""},
        {"Triglycerides", "Triacylglyceroly", "Triacylglyceroly", "Triglyceride", "mmol/l", std::nullopt, 1.7, 2,
         [](double t, bool statin) { return statin ? 1.45 : 1.55 + 0.05 * t; }, ""},
    };
}

// Vitamin D jumps at t = 5 whatever the statin flag says: 54 is below the limit of 75 up to the
// report of October 2020 (t = 4.75), and 88 is within range from October 2021.
std::vector<Analyte> thyroidAndVitamins() {
    return {
        {"TSH", "TSH", "TSH", "TSH", "mIU/l", 0.27, 4.20, 2, [](double, bool) { return 2.05; }, ""},
        {"Free T4", "fT4", "fT4", "fT4", "pmol/l", 12.0, 22.0, 1, [](double, bool) { return 15.4; }, ""},
        {"Vitamin D", "25-OH vitamín D", "25-OH vitamin D", "25-OH-Vitamin D", "nmol/l", 75, 250, 0,
         [](double t, bool) { return t < 5 ? 54 : 88; }, ""},
    };
}

// Protein and glucose pass an empty function, which sends section to the text result. None of the
// three has a unit, so their observations leave it unset.
std::vector<Analyte> urine() {
    return {
        {"Urine pH", "Moč – pH", "Moč – pH", "Urin pH", "", 5.0, 7.5, 1, [](double, bool) { return 6.0; }, ""},
        {"Urine protein", "Moč – bielkovina", "Moč – bílkovina", "Urin Eiweiß", "", std::nullopt, std::nullopt, 0, {},
         "negat."},
        {"Urine glucose", "Moč – glukóza", "Moč – glukóza", "Urin Glukose", "", std::nullopt, std::nullopt, 0, {},
         "negat."},
    };
}

// The laboratory of a report and the language it prints in.
struct Lab {
    // "cs" selects the Czech labels in section and report; with another value they print Slovak
    // ones.
    std::string language;
    std::vector<std::string> letterhead;
    std::string heading;
    // Printed in the signature of each page and stored as the extraction's provider.
    std::string signer;
    std::string facility;
    std::string orderer;
};

// Filled by position in the order of Lab's fields; the inner braces hold the letterhead's lines.
Lab slovakLab() {
    return {"sk",
            {"MEDILAB Trnava s.r.o.", "Laboratórium klinickej biochémie a hematológie",
             "Hospodárska 12, 917 01 Trnava · tel. 033 555 01 20"},
            "VÝSLEDKY LABORATÓRNEHO VYŠETRENIA",
            "RNDr. Peter Mikuš",
            "MEDILAB Trnava s.r.o.",
            "MUDr. Jana Kollárová, všeobecná ambulancia pre dospelých"};
}

// Serves the yearly report of 2020 alone; labReports chooses it by the year.
Lab czechLab() {
    return {"cs",
            {"BIOLAB Brno-střed s.r.o.", "Oddělení klinické biochemie", "Údolní 41, 602 00 Brno · tel. 543 555 210"},
            "VÝSLEDKY LABORATORNÍHO VYŠETŘENÍ",
            "Ing. Hana Dvořáková",
            "BIOLAB Brno-střed s.r.o.",
            "MUDr. Karel Novotný, praktický lékař"};
}

struct Printed {
    std::vector<std::string> labels;  // the report's column headers, original then English
    std::vector<std::string> english;
};

// Expects the value as already rounded for print, so that the flag agrees with what the reader
// sees. A value equal to a limit is normal. The three words matter to the callers: section turns
// them into arrows and summaryOf skips "normal".
std::string flagOf(const Analyte& a, double v) {
    if (a.low && v < *a.low) return "low";
    if (a.high && v > *a.high) return "high";
    return "normal";
}

// One section of a report: its heading, the table in the original and in English, and the
// observations it adds to `extraction`.
void section(const Lab& lab, const std::string& day, bool statin, const std::string& heading,
             const std::string& englishHeading, const std::vector<Analyte>& analytes, std::int64_t page, Page& out,
             Extraction& extraction) {
    // Builds both tables and the observations in one pass over the analytes, so that a row has the
    // same position, value and marker in the original, the translation and the extraction.
    const bool czech = lab.language == "cs";
    // The first row is the header. Its fifth cell is empty because that column holds only the
    // arrow.
    std::vector<std::vector<std::string>> rows{
        czech ? std::vector<std::string>{"Vyšetření", "Výsledek", "Jednotka", "Ref. meze", ""}
              : std::vector<std::string>{"Vyšetrenie", "Výsledok", "Jednotka", "Ref. hodnoty", ""}};
    std::vector<std::vector<std::string>> englishRows{{"Test", "Result", "Unit", "Reference range", ""}};
    for (const Analyte& a : analytes) {
        ExtractedObservation o;
        o.date = day;
        o.page = page;
        o.category = "lab";
        o.name = a.name;
        o.nameOriginal = czech ? a.cs : a.sk;
        std::string marker;
        if (a.value) {
            // The scatter is a share of the value, so 0.035 moves a haemoglobin of 149 by up to
            // 5.2 for a jitter of 1, and a bilirubin of 13.2 by 0.46. It is keyed by the English
            // name and the day, so the language of the report does not affect it.
            const double raw = a.value(years(day), statin) * (1 + 0.035 * jitter(a.name, day));
            // Text, number and flag are all taken from the rounded v. An eGFR of 89.6 rounds to 90
            // and counts as normal; flagging the raw value would put a "low" arrow beside a
            // printed 90.
            const double v = numbers::roundHalfAway(raw, a.decimals);
            o.valueText = commaNumber(v, a.decimals);
            o.valueNum = v;
            o.flag = flagOf(a, v);
            // The flag was set on the line above, so reading the optional is valid here; a text
            // result never gets this far and keeps an empty marker.
            marker = *o.flag == "high" ? "↑" : *o.flag == "low" ? "↓" : "";
        } else {
            o.valueText = a.textValue;
        }
        // An empty unit or range stays unset in the observation, while the table still gets its
        // empty cell so that each row has five columns.
        if (!a.unit.empty()) o.unit = a.unit;
        const std::string range = rangeText(a);
        if (!range.empty()) o.refRange = range;
        // The rows copy from o, so they have to be built before it is moved into the extraction.
        rows.push_back({*o.nameOriginal, o.valueText, a.unit, range, marker});
        englishRows.push_back({a.name, o.valueText, a.unit, range, marker});
        extraction.observations.push_back(std::move(o));
    }
    // Both versions of the page receive the same kinds of block in the same order, which keeps the
    // translation parallel to the original.
    out.original.push_back({Kind::heading, {heading}, {}});
    out.original.push_back({Kind::table, {}, rows});
    out.english.push_back({Kind::heading, {englishHeading}, {}});
    out.english.push_back({Kind::table, {}, englishRows});
}

// Reads the observations collected so far, so it has to run after the last section of the report.
// An entry reads like "eGFR 88 ml/min/1,73 m² (low)", with commas between entries.
std::string summaryOf(const Extraction& e, const std::string& what, const std::string& day) {
    std::string outOfRange;
    for (const ExtractedObservation& o : e.observations) {
        // Text results carry no flag and count as normal here.
        if (o.flag.value_or("normal") == "normal") continue;
        if (!outOfRange.empty()) outOfRange += ", ";
        outOfRange += o.name + " " + o.valueText + (o.unit ? " " + *o.unit : "") + " (" + *o.flag + ")";
    }
    std::string summary = what + " of " + std::string(patientName) + ", collected on " + printedDay(day) + ". ";
    summary += outOfRange.empty() ? "All results are within the reference ranges." : "Out of range: " + outOfRange + ".";
    return summary;
}

// Puts together one report and its extraction. `full` chooses the two-page yearly check over the
// one-page control, and `statin` only reaches the value functions. On each page top comes first,
// then the sections, then bottom, because blocks appear in the order they are added.
Document report(const Lab& lab, const std::string& day, bool full, bool statin, const std::string& path) {
    const bool czech = lab.language == "cs";
    Document d;
    d.path = path;
    d.language = lab.language;
    d.day = day;
    // Refers into d, so what the sections add through e is part of the document returned.
    Extraction& e = d.extraction;
    e.documentType = "lab_report";
    e.specialty = "Laboratory medicine";
    e.providerName = lab.signer;
    e.facilityName = lab.facility;
    e.primaryDate = day;
    e.language = lab.language;
    e.dates.push_back({day, "collection", "Blood sample collected", 1});
    e.dates.push_back({std::string(birthDay), "birth", "Patient's date of birth", 1});

    const std::string header = czech ? "Pacient: " : "Pacient: ";
    // Page number and page count are passed by hand and printed as given, so they must agree with
    // the order and size of d.pages below.
    auto top = [&](Page& page, int number, int of) {
        page.original.push_back({Kind::letterhead, lab.letterhead, {}});
        page.original.push_back({Kind::heading, {lab.heading}, {}});
        page.original.push_back(
            {Kind::text,
             {header + std::string(patientName) + "    " + (czech ? "Datum narození: " : "Dátum narodenia: ") +
                  std::string(birthDayPrinted),
              (czech ? "Odesílající lékař: " : "Odosielajúci lekár: ") + lab.orderer,
              (czech ? "Odběr: " : "Odber: ") + printedDay(day) + " 07:30    " + (czech ? "Strana " : "Strana ") +
                  numbers::integer(number) + (czech ? " z " : " z ") + numbers::integer(of)},
             {}});
        // The letterhead stays in its own language in the translation too; only the headings and
        // labels are English.
        page.english.push_back({Kind::letterhead, lab.letterhead, {}});
        page.english.push_back({Kind::heading, {"LABORATORY TEST RESULTS"}, {}});
        page.english.push_back({Kind::text,
                                {"Patient: " + std::string(patientName) + "    Date of birth: " + std::string(birthDayPrinted),
                                 "Referring physician: " + lab.orderer,
                                 "Collected: " + printedDay(day) + " 07:30    Page " + numbers::integer(number) + " of " +
                                     numbers::integer(of)},
                                {}});
    };
    // Closes a page with the signature, so it has to follow the last section.
    auto bottom = [&](Page& page) {
        page.original.push_back({Kind::signature, {(czech ? "Výsledky ověřil(a): " : "Výsledky overil: ") + lab.signer}, {}});
        page.english.push_back({Kind::signature, {"Results verified by: " + lab.signer}, {}});
    };

    if (full) {
        Page first;
        top(first, 1, 2);
        // The 1 is the page each observation will point to; it has to match the place of `first`
        // in d.pages. The sections of the second page pass 2 for the same reason.
        section(lab, day, statin, czech ? "Hematologie" : "Hematológia", "Haematology", bloodCount(), 1, first, e);
        section(lab, day, statin, czech ? "Biochemie – sérum" : "Biochémia – sérum", "Biochemistry – serum",
                chemistry(), 1, first, e);
        bottom(first);
        Page second;
        top(second, 2, 2);
        section(lab, day, statin, czech ? "Lipidový profil" : "Lipidový profil", "Lipid profile", lipids(), 2, second, e);
        section(lab, day, statin, czech ? "Štítná žláza a vitamíny" : "Štítna žľaza a vitamíny", "Thyroid and vitamins",
                thyroidAndVitamins(), 2, second, e);
        section(lab, day, statin, czech ? "Moč chemicky" : "Moč chemicky", "Urine dipstick", urine(), 2, second, e);
        bottom(second);
        // The pages are copied here, so blocks added to first or second after this line would be
        // lost.
        d.pages = {first, second};
        e.title = "Yearly blood and urine tests " + day.substr(0, 4);
        e.summaryEn = summaryOf(e, "Yearly blood count, biochemistry, lipids, thyroid, vitamin D and urine tests", day);
    } else {
        Page only;
        top(only, 1, 1);
        // Four lipids, then glucose, HbA1c and ALT in the order chemistry lists them, seven rows
        // in all. The names must match chemistry exactly; a name that is not found drops its row
        // without an error.
        std::vector<Analyte> control = lipids();
        for (const Analyte& a : chemistry())
            if (a.name == "Glucose (fasting)" || a.name == "HbA1c" || a.name == "ALT") control.push_back(a);
        // This heading has no Czech form, as labReports makes controls with the Slovak laboratory
        // only.
        section(lab, day, statin, "Kontrola liečby", "Treatment control", control, 1, only, e);
        bottom(only);
        d.pages = {only};
        e.title = "Lipid and glucose control " + day.substr(0, 7);
        e.summaryEn = summaryOf(e, "Control of lipids, glucose and liver enzymes on statin treatment", day);
    }
    // Needs title, summary and pages set above: the event copies both texts and runs from page 1
    // to the last page, 2 for a yearly check and 1 for a control.
    e.events.push_back({day, e.title, e.summaryEn, 1, static_cast<std::int64_t>(d.pages.size())});
    e.checkups = std::vector<ExtractedCheckup>{};
    return d;
}

// The one report from abroad, printed in German with conventional units.
Document viennaReport() {
    const std::string day = "2018-07-09";
    Document d;
    d.path = "Labs/2018-07 Labor Wien.pdf";
    d.language = "de";
    d.day = day;
    Extraction& e = d.extraction;
    // `value` is the text as printed, with a decimal comma, and `number` the same result for the
    // extraction: "0,98" and 0.98. No code compares the two.
    struct Row {
        std::string name, de, value, unit, range, flag;
        double number;
    };
    // The units differ from the other reports, so numbers cannot be compared directly: 101 mg/dl
    // of glucose is about 5.6 mmol/l. That is high against the limit of 100 here, whereas the
    // Slovak table would still call 5.6 normal.
    const std::vector<Row> rows{
        {"Glucose (fasting)", "Glukose nüchtern", "101", "mg/dl", "70 – 100", "high", 101},
        {"Total cholesterol", "Cholesterin gesamt", "226", "mg/dl", "< 200", "high", 226},
        {"LDL cholesterol", "LDL-Cholesterin", "146", "mg/dl", "< 130", "high", 146},
        {"HDL cholesterol", "HDL-Cholesterin", "47", "mg/dl", "> 40", "normal", 47},
        {"Triglycerides", "Triglyceride", "148", "mg/dl", "< 150", "normal", 148},
        {"Creatinine", "Kreatinin", "0,98", "mg/dl", "0,70 – 1,20", "normal", 0.98},
        {"TSH", "TSH", "1,92", "µIU/ml", "0,27 – 4,20", "normal", 1.92},
    };
    std::vector<std::vector<std::string>> original{{"Analyse", "Ergebnis", "Einheit", "Referenzbereich", ""}};
    std::vector<std::vector<std::string>> english{{"Test", "Result", "Unit", "Reference range", ""}};
    for (const Row& r : rows) {
        // Only "high" gets a mark, and the note under the table explains only H; a "low" row would
        // print without one.
        const std::string marker = r.flag == "high" ? "H" : "";
        original.push_back({r.de, r.value, r.unit, r.range, marker});
        english.push_back({r.name, r.value, r.unit, r.range, marker});
        // Filled by position, with the printed text just before the number and the flag last.
        e.observations.push_back({day, 1, "lab", r.name, r.de, r.value, r.number, r.unit, r.range, r.flag});
    }
    const std::vector<std::string> head{"Labor Dr. Weiß & Partner", "Medizinische Labordiagnostik",
                                        "Mariahilfer Straße 88, 1070 Wien · Tel. +43 1 555 40 40"};
    // Both tables have to be complete by now, since they are put into the page's blocks here:
    // first the German blocks under their title, then the English ones in the same order.
    d.pages = {letterPage(
        head, "BEFUND",
        {{Kind::text,
          {"Patient: " + std::string(patientName) + "    Geb.: " + std::string(birthDayPrinted),
           "Einsender: Arbeitsmedizinisches Zentrum Wien-West", "Probenahme: " + printedDay(day) + " 08:10"},
          {}},
         {Kind::table, {}, original},
         {Kind::text, {"H = über dem Referenzbereich"}, {}},
         {Kind::signature, {"Dr. med. Klaus Weiß, Facharzt für Labormedizin"}, {}}},
        "REPORT",
        {{Kind::text,
          {"Patient: " + std::string(patientName) + "    Born: " + std::string(birthDayPrinted),
           "Sender: Occupational Health Centre Vienna West", "Sample taken: " + printedDay(day) + " 08:10"},
          {}},
         {Kind::table, {}, english},
         {Kind::text, {"H = above the reference range"}, {}},
         {Kind::signature, {"Dr. med. Klaus Weiß, specialist in laboratory medicine"}, {}}})};
    e.title = "Occupational health blood tests, Vienna";
    e.documentType = "lab_report";
    e.specialty = "Laboratory medicine";
    e.providerName = "Dr. med. Klaus Weiß";
    e.facilityName = "Labor Dr. Weiß & Partner";
    e.primaryDate = day;
    e.language = "de";
    // Repeats the date and the three high results of the table as fixed text, so it does not
    // follow a change to the rows.
    e.summaryEn = "Occupational health blood tests in Vienna on 09.07.2018 in conventional units. Fasting glucose "
                  "101 mg/dl, total cholesterol 226 mg/dl and LDL cholesterol 146 mg/dl are above range.";
    e.dates = {{day, "collection", "Blood sample taken", 1}, {std::string(birthDay), "birth", "Date of birth", 1}};
    // Copies title and summary, so both have to be set before this line.
    e.events = {{day, e.title, e.summaryEn, 1, 1}};
    e.checkups = std::vector<ExtractedCheckup>{};
    return d;
}

}  // namespace

// Returns 17 documents in three groups: eleven yearly checks, five spring and summer controls,
// then the one from Vienna. The list is therefore not in order of date; a caller that needs that
// order has to sort by day.
std::vector<Document> labReports() {
    std::vector<Document> reports;
    // Yearly checks in October; the statin began in May 2022.
    const std::vector<std::string> yearly{"2016-10-17", "2017-10-09", "2018-10-22", "2019-10-14", "2020-10-12",
                                          "2021-10-18", "2022-10-10", "2023-10-16", "2024-10-14", "2025-10-13",
                                          "2026-10-12"};
    for (const std::string& day : yearly) {
        const bool czech = day.starts_with("2020");
        const Lab lab = czech ? czechLab() : slovakLab();
        // The path carries only year and month, as in "Labs/2016-10 Výsledky MEDILAB.pdf", so two
        // yearly checks from one laboratory in the same month would get the same path.
        const std::string path = "Labs/" + day.substr(0, 7) + (czech ? " Výsledky BIOLAB.pdf" : " Výsledky MEDILAB.pdf");
        // ISO days compare correctly as text: "2021-10-18" sorts before "2022-05-01" and is
        // printed without the statin, "2022-10-10" after it and with the statin.
        reports.push_back(report(lab, day, true, day >= "2022-05-01", path));
    }
    // These days all lie after the start of the statin, which is why `true` is passed as it
    // stands; an earlier day would get treated values and a summary that speaks of statin
    // treatment.
    for (const std::string day : {"2022-08-22", "2023-04-17", "2024-04-15", "2025-04-14", "2026-04-13"}) {
        reports.push_back(report(slovakLab(), day, false, true, "Labs/" + std::string(day).substr(0, 7) + " Kontrola lipidov.pdf"));
    }
    reports.push_back(viennaReport());
    return reports;
}

}  // namespace zelt::sample
