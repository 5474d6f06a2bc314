// The documents that show what a user meets beyond the ordinary: a protected PDF and the
// letter naming its password, documents still waiting, a likely duplicate, a CT report and
// the e-mails, one of which carries the child's result.

#include "tools/sample-library/SamplePatient.hpp"

namespace zelt::sample {

namespace {

using Kind = Block::Kind;
using Lines = std::vector<std::string>;


// Shared by the cover letter and the protected results, so both visibly come from the same sender.
const Lines hospitalLab{"Nemocnica sv. Lukáša Trnava, n. o.", "Oddelenie laboratórnej medicíny",
                        "Nemocničná 3, 917 75 Trnava"};

Document coverLetter() {
    // The day is kept in ISO form for the data, while the printed pages use the day.month.year
    // form. Both spellings have to be changed together.
    const std::string day = "2026-09-08";
    // The password is repeated in this path, in both language versions of the letter and in the
    // summary. All of them must agree, or the letter would lead the user to the wrong password.
    Document d{"Hospital/2026-09-08 Sprievodný list – heslo 58213.pdf", Form::pdf, "sk", day, {}, {}, true};
    d.pages.push_back(letterPage(
        hospitalLab, "SPRIEVODNÝ LIST K VÝSLEDKOM",
        {text({"Vážený pán " + patient + ","}),
         text({"výsledky Vášho vyšetrenia zo dňa 07.09.2026 Vám posielame ako chránený súbor PDF. Heslo na jeho "
               "otvorenie je 58213 (uvedené aj v názve tohto listu)."}),
         text({"S pozdravom, Oddelenie laboratórnej medicíny"})},
        "COVER LETTER FOR RESULTS",
        {text({"Dear Mr " + patient + ","}),
         text({"we send the results of your examination of 07.09.2026 as a protected PDF file. The password to open "
               "it is 58213 (also given in the name of this letter)."}),
         text({"Kind regards, Department of Laboratory Medicine"})}));
    // A reference, so everything set through it lands in the document that is returned.
    Extraction& e = d.extraction;
    e.title = "Cover letter for protected results";
    e.documentType = "insurance_admin";
    e.facilityName = "Nemocnica sv. Lukáša Trnava";
    e.language = "sk";
    e.summaryEn = "Cover letter: the results of 07.09.2026 are sent as a password-protected PDF; the password is 58213.";
    // Records the day the letter was sent. The examination one day earlier appears only in the
    // text and the summary, because its results belong to the protected file.
    e.dates = {{day, "report", "Letter sent", 1}};
    finish(e, day, false);
    return d;
}

// Locked: never processed here; the user unlocks it with the password from the cover letter.
Document lockedResults() {
    // Must stay the examination date that the cover letter quotes, since that is how a reader
    // connects the two files.
    const std::string day = "2026-09-07";
    // The final false leaves the document unprocessed. That is why no observations are filled in
    // below, although the page prints four values.
    Document d{"Hospital/2026-09-07 Výsledky (chránené).pdf", Form::pdf, "sk", day, {}, {}, false};
    // Every row has five cells, the last one empty. This gives the table its narrow flag column
    // when drawn and leaves all values in normal weight. The empty English heading and block list
    // mean that no translation is supplied.
    d.pages.push_back(letterPage(
        hospitalLab, "VÝSLEDKY VYŠETRENIA",
        {text({"Pacient: " + patient + ", nar. " + std::string(birthDayPrinted), "Odber: 07.09.2026"}),
         {Kind::table, {}, {{"Vyšetrenie", "Výsledok", "Jednotka", "Ref. hodnoty", ""},
                            {"CRP", "3,1", "mg/l", "< 5,0", ""},
                            {"Feritín", "142", "µg/l", "30 – 400", ""},
                            {"Vitamín B12", "312", "pmol/l", "145 – 569", ""},
                            {"PSA", "0,82", "µg/l", "< 2,5", ""}}}},
        "", {}));
    // The title is the only extracted fact set here; the other fields keep their defaults.
    d.extraction.title = "Protected results";
    return d;
}

// Builds a one-page Slovak PDF that is left in the queue. The body becomes a single text block
// with one entry per printed line, and there is no English version because translation belongs to
// processing. The text arguments are taken by value so they can be moved into the page.
Document waiting(const std::string& path, const std::string& day, Lines head, std::string heading, Lines body) {
    Document d{path, Form::pdf, "sk", day, {}, {}, false};
    d.pages.push_back(letterPage(std::move(head), std::move(heading), {text(std::move(body))}, "", {}));
    d.extraction.title = heading;
    return d;
}

// The same findings are told three times: in the Slovak page, in its English version and in the
// extraction. The granuloma's size of 4 mm and its place in the right lower lobe must match in all
// of them, or the screens would contradict the paper.
Document ctReport() {
    const std::string day = "2024-03-18";
    const Lines radiology{"RádioDiagnostika Trnava s.r.o.", "Pracovisko RTG a CT", "Nemocničná 3, 917 75 Trnava"};
    Document d{"CT hrudníka 2024/Popis CT hrudníka.pdf", Form::pdf, "sk", day, {}, {}, true};
    // Blocks follow the same order in both languages: patient details, findings, conclusion,
    // signature. Keeping them parallel lets a reader compare the two versions paragraph by
    // paragraph.
    d.pages.push_back(letterPage(
        radiology, "CT HRUDNÍKA – POPIS",
        {text({"Pacient: " + patient + ", nar. " + std::string(birthDayPrinted), "Dátum vyšetrenia: 18.03.2024",
               "Indikácia: pretrvávajúci kašeľ 6 týždňov, nekuriak"}),
         text({"Nízkodávkové CT hrudníka bez kontrastnej látky: pľúca bez ložiskových a infiltratívnych zmien, "
               "drobný kalcifikovaný granulóm v pravom dolnom laloku (4 mm). Mediastinum bez lymfadenopatie. "
               "Pleurálne dutiny voľné."}),
         text({"Záver: Bez akútnych zmien. Kalcifikovaný granulóm pravého dolného laloka – benígny nález, "
               "kontrola netreba."}),
         {Kind::signature, {"MUDr. Andrea Šimková, rádiológ"}, {}}},
        "CHEST CT – REPORT",
        {text({"Patient: " + patient + ", born " + std::string(birthDayPrinted), "Date of examination: 18.03.2024",
               "Indication: persistent cough for 6 weeks, non-smoker"}),
         text({"Low-dose chest CT without contrast: lungs without focal or infiltrative changes, a small calcified "
               "granuloma in the right lower lobe (4 mm). No mediastinal lymphadenopathy. Pleural spaces clear."}),
         text({"Conclusion: No acute changes. Calcified granuloma of the right lower lobe – benign, no follow-up "
               "needed."}),
         {Kind::signature, {"MUDr. Andrea Šimková, radiologist"}, {}}}));
    Extraction& e = d.extraction;
    e.title = "Chest CT report";
    e.documentType = "imaging_report";
    e.specialty = "Radiology";
    e.providerName = "MUDr. Andrea Šimková";
    e.facilityName = "RádioDiagnostika Trnava s.r.o.";
    e.language = "sk";
    e.summaryEn = "Low-dose chest CT on 18.03.2024 for a persistent cough: no acute changes; a 4 mm calcified "
                  "granuloma in the right lower lobe is benign and needs no follow-up.";
    e.dates = {{day, "imaging", "Chest CT", 1}};
    // Carries both the English and the Slovak name of the finding. The status is historical, in
    // keeping with a conclusion that calls it benign and asks for no follow-up.
    e.conditions = {{"Calcified pulmonary granuloma", "Kalcifikovaný granulóm", "R91", "historical", day, 1}};
    e.procedures = {{"Low-dose chest CT", day, 1}};
    finish(e, day);
    return d;
}

}  // namespace

// A phone photo of the first page of the 2024 yearly report, saved beside the PDF.
Document duplicateOf(const Document& report) {
    // Takes over the report's language, day and extraction, so the two documents agree in almost
    // everything except path and form. The report needs at least one page and one event, because
    // front() is called on both lists. All changes below are made to the copy and leave the report
    // as it was.
    Document d{"Labs/Fotka výsledkov 2024.jpg", Form::photo, report.language, report.day, {report.pages.front()},
               report.extraction, true};
    // Keeps only the values printed on page 1. A photo of one sheet cannot show a result from page
    // 2, and such a value would point to a page this document lacks.
    std::vector<ExtractedObservation> first;
    for (const ExtractedObservation& o : d.extraction.observations)
        if (o.page == 1) first.push_back(o);
    d.extraction.observations = first;
    // Shortens the first event to the single page. One that ran from page 1 to 2 in the report now
    // ends on page 1.
    d.extraction.events.front().pageEnd = 1;
    return d;
}

// The child's blood count, sent by the paediatrician by e-mail.
Document childResult() {
    const std::string day = "2026-03-03";
    // Used for the birth entry in the dates. The pages and the summary spell the same day out as
    // 22.04.2015, so a change here has to be repeated there.
    const std::string born = "2015-04-22";
    // The path has no folder, unlike those of the other documents built here.
    Document d{"Ema – krvný obraz.pdf", Form::pdf, "sk", day, {}, {}, true};
    // The table has the same four rows in both languages, with only the test names translated.
    // Values keep their decimal comma in English too, so they read exactly as on the paper.
    d.pages.push_back(letterPage(
        {"MEDILAB Trnava s.r.o.", "Laboratórium klinickej biochémie a hematológie"}, "VÝSLEDKY LABORATÓRNEHO VYŠETRENIA",
        {text({"Pacient: " + std::string(childName) + "    Dátum narodenia: 22.04.2015",
               "Odosielajúci lekár: MUDr. Oľga Mrázová, pediatria", "Odber: 03.03.2026"}),
         {Kind::table, {}, {{"Vyšetrenie", "Výsledok", "Jednotka", "Ref. hodnoty", ""},
                            {"Hemoglobín", "128", "g/l", "115 – 150", ""},
                            {"Leukocyty", "7,2", "10^9/l", "4,5 – 13,5", ""},
                            {"Trombocyty", "291", "10^9/l", "150 – 450", ""},
                            {"CRP", "1,2", "mg/l", "< 5,0", ""}}}},
        "LABORATORY TEST RESULTS",
        {text({"Patient: " + std::string(childName) + "    Date of birth: 22.04.2015",
               "Referring physician: MUDr. Oľga Mrázová, paediatrics", "Collected: 03.03.2026"}),
         {Kind::table, {}, {{"Test", "Result", "Unit", "Reference range", ""},
                            {"Hemoglobin", "128", "g/l", "115 – 150", ""},
                            {"WBC", "7,2", "10^9/l", "4,5 – 13,5", ""},
                            {"Platelets", "291", "10^9/l", "150 – 450", ""},
                            {"CRP", "1,2", "mg/l", "< 5,0", ""}}}}));
    Extraction& e = d.extraction;
    e.title = "Blood count — " + std::string(childName);
    e.documentType = "lab_report";
    e.specialty = "Paediatrics";
    e.providerName = "MUDr. Oľga Mrázová";
    e.facilityName = "MEDILAB Trnava s.r.o.";
    e.language = "sk";
    e.summaryEn = "Blood count and CRP of " + std::string(childName) + " (born 22.04.2015), all within range.";
    // Two dates with different roles: the birth is kept apart from the collection, which is also
    // the day given to each observation.
    e.dates = {{born, "birth", "Patient's date of birth", 1}, {day, "collection", "Blood sample collected", 1}};
    // Repeats the table row by row, with the printed text and the parsed number side by side:
    // "7,2" is stored with 7.2. Each status follows from the printed range, as 7.2 lies between
    // 4.5 and 13.5 and a CRP of 1.2 is below 5.0. A changed value must be updated in both pages,
    // in both fields here and, if it leaves its range, in the status and the summary.
    e.observations = {{day, 1, "lab", "Hemoglobin", "Hemoglobín", "128", 128, "g/l", "115 – 150", "normal"},
                      {day, 1, "lab", "WBC", "Leukocyty", "7,2", 7.2, "10^9/l", "4,5 – 13,5", "normal"},
                      {day, 1, "lab", "Platelets", "Trombocyty", "291", 291, "10^9/l", "150 – 450", "normal"},
                      {day, 1, "lab", "CRP", "CRP", "1,2", 1.2, "mg/l", "< 5,0", "normal"}};
    finish(e, day, false);
    return d;
}

// Lists the documents that need no input from elsewhere: three with their own builders and two
// waiting ones described in place. The duplicate is not among them, since it is made from a
// finished report, and neither is the child's result. A caller that wants those has to ask for
// them separately.
std::vector<Document> edgeCases() {
    return {coverLetter(), lockedResults(), ctReport(),
            waiting("Na spracovanie/2026-11-16 EKG záznam.pdf", "2026-11-16",
                    {"Kardiologická ambulancia MUDr. Lucia Beňová"}, "EKG – 12-zvodový záznam",
                    {"Sínusový rytmus 66/min, os intermediárna, PQ 0,16 s, QRS 0,09 s, bez zmien ST.",
                     "Záver: normálny EKG záznam."}),
            waiting("Na spracovanie/2026-11-18 Poukaz na rehabilitáciu.pdf", "2026-11-18",
                    {"ORTOPÉDIA – MUDr. Marek Zelenák, s.r.o."}, "POUKAZ NA FYZIATRICKÚ LIEČBU",
                    {"Dg.: M17.1 Gonartróza ľavého kolena", "Rozsah: 10× LTV, posilňovanie kvadricepsu, magnetoterapia.",
                     "Platnosť poukazu: do 31.01.2027."})};
}

}  // namespace zelt::sample
