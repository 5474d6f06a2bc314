// The letters, prescriptions, certificates and notes: the stories the labs sit in. An
// appendectomy, a knee that ended in arthroscopy, raised blood pressure and cholesterol that
// led to ramipril and atorvastatin, skin checks, vaccinations and visits still to come.

#include "tools/sample-library/SamplePatient.hpp"

namespace zelt::sample {

namespace {

using Kind = Block::Kind;
using Lines = std::vector<std::string>;

// Carries its text in the second member and leaves the third empty. The table blocks further down
// do the reverse, with no lines and their rows in the third member.
Block signature(Lines lines) { return {Kind::signature, std::move(lines), {}}; }


// Only the birth date label can be changed. cardiologyBrno() passes its Czech form, and the other
// callers take the Slovak default. birthDayPrinted is turned into a std::string first so that the
// + joins strings.
Lines patientLines(const std::string& born = "Dátum narodenia: ") {
    return {"Pacient: " + patient, born + std::string(birthDayPrinted),
            "Bydlisko: Jarná 14, 917 01 Trnava"};
}
// Keeps the same three lines in the same order as patientLines(), so the patient block of a letter
// and that of its translation match line by line. The address is written out in both functions, so
// a change to it has to be made twice.
Lines patientEnglish() {
    return {"Patient: " + patient, "Date of birth: " + std::string(birthDayPrinted), "Address: Jarná 14, 917 01 Trnava"};
}

// The letterheads go to letterPage() as its first argument, once per page, while title and blocks
// are given in both languages. They are built during static initialisation, so letters() must not
// be called from a static initialiser in another source file, which could run before these vectors
// are filled.
const Lines hospital{"Nemocnica sv. Lukáša Trnava, n. o.", "Chirurgická klinika",
                     "Nemocničná 3, 917 75 Trnava · tel. 033 555 11 00"};
// The first line is typed again word for word as facilityName in orthopaedicsLetter(). The
// radiology, cardiology and dermatology letterheads are repeated in their builders in the same
// way, so a renamed practice has to be changed in both places.
const Lines orthopaedics{"ORTOPÉDIA – MUDr. Marek Zelenák, s.r.o.", "Ambulancia ortopédie a športovej traumatológie",
                         "Štefánikova 45, 917 01 Trnava"};
const Lines radiology{"RádioDiagnostika Trnava s.r.o.", "Pracovisko RTG a CT", "Nemocničná 3, 917 75 Trnava"};
const Lines cardioBrno{"KARDIO-CENTRUM Brno s.r.o.", "Kardiologická ambulance", "Kounicova 20, 602 00 Brno"};
const Lines cardioTrnava{"Kardiologická ambulancia MUDr. Lucia Beňová", "Hlavná 31, 917 01 Trnava",
                         "tel. 033 555 77 10"};
// Shared by the prescription, the preventive check-up and the invitation. None of these three sets
// a facilityName; they name only the doctor as provider.
const Lines general{"Všeobecná ambulancia pre dospelých", "MUDr. Jana Kollárová", "Jarná 2, 917 01 Trnava"};
const Lines derma{"Dermatology Centre Vienna West", "Dr. Sarah Lindqvist, MD", "Hütteldorfer Straße 120, 1140 Vienna"};

// Builds one reading of kind "vital". The page is fixed at 1, so a reading from a later page has
// to be written out in full. A blood pressure takes two calls: 152/96 becomes a systolic 152 and a
// diastolic 96, both with the printed label TK. The flag is whatever the caller passes and is not
// worked out from the number; without one the reading carries no judgement, which differs from
// "normal".
ExtractedObservation vital(const std::string& day, std::string name, std::string original, std::string value,
                           double number, std::string unit, std::optional<std::string> flag = std::nullopt) {
    // The value keeps the letter's spelling and the number holds the same figure for arithmetic:
    // "37,8" with a decimal comma next to 37.8. Nothing here compares the two, so the caller has
    // to keep them equal.
    return {day, 1, "vital", std::move(name), std::move(original), std::move(value), number, std::move(unit),
            std::nullopt, std::move(flag)};
}

// Shows the pattern the other builders follow: create the Document, add its page or pages, fill
// the extraction, call finish() and return. The extraction is typed by hand and not read from the
// letter text, so a date, dose or value changed in the letter must also be changed in its
// translation, in the summary and in the lists below.
Document discharge() {
    // The day of discharge, not of admission. It dates the document, the "Discharged" entry and
    // the ibuprofen, while the admission and the operation carry their own dates.
    const std::string day = "2017-03-15";
    Document d{"Hospital/2017-03-15 Prepúšťacia správa.pdf", Form::pdf, "sk", day, {}, {}, true};
    // The arguments are the letterhead, then title and blocks in the letter's language, then title
    // and blocks in English. Both block lists hold the same paragraphs in the same order, so a
    // paragraph added to one needs its partner at the same place in the other.
    d.pages.push_back(letterPage(
        hospital, "PREPÚŠŤACIA SPRÁVA",
        {text(patientLines()),
         text({"Hospitalizovaný: 11.03.2017 – 15.03.2017"}),
         text({"Diagnóza: K35.8 Akútna apendicitída, iná a nešpecifikovaná"}),
         text({"Anamnéza: Dva dni trvajúca bolesť brucha s presunom do pravého podbrušia, subfebrílie 37,8 °C, "
               "nauzea. CRP 86 mg/l, leukocyty 13,9 × 10^9/l."}),
         text({"Priebeh: Dňa 12.03.2017 vykonaná laparoskopická apendektómia v celkovej anestézii. Pooperačný priebeh "
               "bez komplikácií, rany hoja per primam. Prepustený afebrilný, v dobrom stave."}),
         text({"Odporúčanie: Ibuprofen 400 mg 1-1-1 pri bolesti, najviac 5 dní. Šetriaci režim 4 týždne, "
               "bez zdvíhania bremien. Kontrola a vytiahnutie stehov v chirurgickej ambulancii 22.03.2017."}),
         signature({"MUDr. Pavol Kríž, primár chirurgickej kliniky"})},
        "DISCHARGE REPORT",
        {text(patientEnglish()),
         text({"Hospitalised: 11.03.2017 – 15.03.2017"}),
         text({"Diagnosis: K35.8 Acute appendicitis, other and unspecified"}),
         text({"History: Abdominal pain for two days moving to the right lower quadrant, low-grade fever 37.8 °C, "
               "nausea. CRP 86 mg/l, leukocytes 13.9 × 10^9/l."}),
         text({"Course: On 12.03.2017 a laparoscopic appendectomy was performed under general anaesthesia. "
               "Uneventful recovery, wounds healing by primary intention. Discharged afebrile in good condition."}),
         text({"Recommendation: Ibuprofen 400 mg 1-1-1 for pain, at most 5 days. Light regime for 4 weeks, no "
               "lifting. Follow-up visit and removal of stitches at the surgical outpatient clinic on 22.03.2017."}),
         signature({"MUDr. Pavol Kríž, head of the surgical clinic"})}));
    // A reference, not a copy: what is written through e lands in d and leaves with the return.
    // With a plain Extraction here the returned document would keep an unfilled extraction.
    Extraction& e = d.extraction;
    e.title = "Discharge report — laparoscopic appendectomy";
    e.documentType = "discharge_summary";
    e.specialty = "Surgery";
    e.providerName = "MUDr. Pavol Kríž";
    e.facilityName = "Nemocnica sv. Lukáša Trnava";
    // The language of the letter, the same code as given to the Document above, even though title
    // and summary are in English.
    e.language = "sk";
    e.summaryEn = "Admitted 11.03.2017 with acute appendicitis (CRP 86 mg/l). Laparoscopic appendectomy on 12.03.2017, "
                  "uneventful recovery, discharged 15.03.2017 with ibuprofen for pain and a follow-up on 22.03.2017.";
    // Each entry holds a date, a kind, a label and the page it was found on. Dates are written
    // year first here and day first in the letter, so 11.03.2017 becomes 2017-03-11. A planned
    // visit may lie after the document's own day, as the stitch removal a week later does.
    e.dates = {{"2017-03-11", "admission", "Admitted to hospital", 1},
               {"2017-03-12", "procedure", "Laparoscopic appendectomy", 1},
               {day, "discharge", "Discharged", 1},
               {"2017-03-22", "follow_up_planned", "Stitch removal at the surgical clinic", 1}};
    // Dated to the admission, since the letter gives these values in the history and not as
    // results at discharge. The lab rows are written out in full because vital() would mark them
    // as "vital". The name is the English one and the Slovak word follows it: "WBC" beside
    // "leukocyty".
    e.observations = {{"2017-03-11", 1, "lab", "CRP", "CRP", "86", 86, "mg/l", std::nullopt, "high"},
                      {"2017-03-11", 1, "lab", "WBC", "leukocyty", "13,9", 13.9, "10^9/l", std::nullopt, "high"},
                      vital("2017-03-11", "Temperature", "teplota", "37,8", 37.8, "°C", "high")};
    // The members are the English name, the wording in the letter's language, the diagnosis code,
    // the status, a date and the page. The date is the admission, and the status is "resolved"
    // because the appendix was removed during the same stay.
    e.conditions = {{"Acute appendicitis", "Akútna apendicitída", "K35.8", "resolved", "2017-03-11", 1}};
    // The letter limits the ibuprofen to five days, so it is listed as "stopped" and does not
    // count as a current medicine.
    e.medications = {{"Ibuprofen", "400 mg", "1-1-1", "oral", "stopped", day, 1}};
    e.procedures = {{"Laparoscopic appendectomy", "2017-03-12", 1}};
    // Comes after the lists are filled. As kneeNote() shows, it leaves an entry at the front of
    // dates, so assigning e.dates after this call would throw that entry away.
    finish(e, day);
    return d;
}

// The first medical report in the story of the left knee, which goes on in orthopaedicsLetter()
// and surgery(). The orthopaedic letter quotes this X-ray by its date and grade, so a change to
// either must be carried over there.
Document kneeRadiograph() {
    const std::string day = "2019-09-03";
    // The file name holds no full date, unlike most of the others, so the day has to come from the
    // fourth member.
    Document d{"RTG kolena 2019/Popis RTG kolena.pdf", Form::pdf, "sk", day, {}, {}, true};
    d.pages.push_back(letterPage(
        radiology, "RTG ĽAVÉHO KOLENA – POPIS",
        {text(patientLines()), text({"Dátum vyšetrenia: 03.09.2019", "Indikácia: bolesti ľavého kolena po športe"}),
         text({"RTG ľavého kolena v AP a bočnej projekcii: kĺbová štrbina mediálne mierne zúžená, drobné okrajové "
               "osteofyty. Bez traumatických zmien skeletu. Bez výpotku."}),
         text({"Záver: Gonartróza ľavého kolena I. stupňa."}), signature({"MUDr. Andrea Šimková, rádiológ"})},
        "X-RAY OF THE LEFT KNEE – REPORT",
        {text(patientEnglish()), text({"Date of examination: 03.09.2019", "Indication: left knee pain after sport"}),
         text({"X-ray of the left knee, AP and lateral views: joint space slightly narrowed medially, small marginal "
               "osteophytes. No traumatic bone changes. No effusion."}),
         text({"Conclusion: Grade I osteoarthritis of the left knee."}), signature({"MUDr. Andrea Šimková, radiologist"})}));
    Extraction& e = d.extraction;
    e.title = "Left knee X-ray report";
    e.documentType = "imaging_report";
    e.specialty = "Radiology";
    e.providerName = "MUDr. Andrea Šimková";
    e.facilityName = "RádioDiagnostika Trnava s.r.o.";
    e.language = "sk";
    e.summaryEn = "X-ray of the left knee on 03.09.2019 for pain after sport: mild medial joint space narrowing and "
                  "small osteophytes, no fracture. Grade I osteoarthritis of the left knee.";
    // An X-ray is entered twice, here with the kind "imaging" and below as a procedure with the
    // same date. The MRI in orthopaedicsLetter() is handled the same way.
    e.dates = {{day, "imaging", "X-ray of the left knee", 1}};
    e.conditions = {{"Osteoarthritis of the left knee, grade I", "Gonartróza ľavého kolena I. stupňa", "M17.1",
                     "active", day, 1}};
    e.procedures = {{"X-ray of the left knee", day, 1}};
    finish(e, day);
    return d;
}

// Joins three other moments to the visit of 16.09.2019: the X-ray of 03.09., the MRI of 10.09. and
// the arthroscopy planned for 05.11. The X-ray has a report of its own and appears only in the
// text here. The MRI has none among letters(), so this document is where its finding enters the
// record.
Document orthopaedicsLetter() {
    const std::string day = "2019-09-16";
    Document d{"Orthopaedics/2019-09-16 Ortopédia – koleno.pdf", Form::pdf, "sk", day, {}, {}, true};
    d.pages.push_back(letterPage(
        orthopaedics, "ORTOPEDICKÉ VYŠETRENIE",
        {text(patientLines()),
         text({"Dôvod: bolesti ľavého kolena 3 mesiace, blokády pri behu, RTG 03.09.2019: gonartróza I. st."}),
         text({"Objektívne: ľavé koleno bez výpotku, citlivá mediálna štrbina, McMurray mediálne pozitívny, "
               "stabilné väzy. Rozsah pohybu 0–0–130°."}),
         text({"MR ľavého kolena (10.09.2019): horizontálna ruptúra zadného rohu mediálneho menisku, "
               "chondropatia mediálneho kondylu II. st."}),
         text({"Dg.: M23.2 Porucha menisku z natrhnutia – ľavé koleno"}),
         text({"Odporúčanie: artroskopia ľavého kolena – termín 05.11.2019. Diclofenac gél 2× denne lokálne. "
               "Obmedziť beh."}),
         signature({"MUDr. Marek Zelenák, ortopéd"})},
        "ORTHOPAEDIC EXAMINATION",
        {text(patientEnglish()),
         text({"Reason: left knee pain for 3 months, locking when running, X-ray 03.09.2019: grade I osteoarthritis."}),
         text({"Examination: left knee without effusion, tender medial joint line, McMurray positive medially, "
               "stable ligaments. Range of motion 0–0–130°."}),
         text({"MRI of the left knee (10.09.2019): horizontal tear of the posterior horn of the medial meniscus, "
               "grade II chondropathy of the medial condyle."}),
         text({"Diagnosis: M23.2 Derangement of meniscus due to old tear – left knee"}),
         text({"Recommendation: arthroscopy of the left knee – scheduled 05.11.2019. Diclofenac gel twice daily "
               "on the knee. Limit running."}),
         signature({"MUDr. Marek Zelenák, orthopaedic surgeon"})}));
    Extraction& e = d.extraction;
    e.title = "Orthopaedics — left knee, medial meniscus tear";
    e.documentType = "visit_note";
    e.specialty = "Orthopaedics";
    e.providerName = "MUDr. Marek Zelenák";
    e.facilityName = "ORTOPÉDIA – MUDr. Marek Zelenák, s.r.o.";
    e.language = "sk";
    e.summaryEn = "Left knee pain with locking for three months. MRI on 10.09.2019 showed a horizontal tear of the "
                  "posterior horn of the medial meniscus. Arthroscopy planned for 05.11.2019; diclofenac gel meanwhile.";
    // The visit stands first although the MRI was six days earlier, so the entries are not in
    // order of time. The planned arthroscopy has to fall on the day used in surgery(), or the plan
    // and the operation would no longer meet.
    e.dates = {{day, "visit", "Orthopaedic visit", 1},
               {"2019-09-10", "imaging", "MRI of the left knee", 1},
               {"2019-11-05", "follow_up_planned", "Arthroscopy of the left knee", 1}};
    // The English name and the code are spelled exactly as in surgery(), where the same tear is
    // "resolved". Keep the two spellings equal so that both entries can be recognised as one
    // condition that was treated.
    e.conditions = {{"Medial meniscus tear, left knee", "Porucha menisku z natrhnutia", "M23.2", "active", day, 1}};
    // The letter gives no strength for the gel, so the dose is std::nullopt and not a guess or an
    // empty text.
    e.medications = {{"Diclofenac gel", std::nullopt, "twice daily", "topical", "recommended", day, 1}};
    // Dated to the scan itself and not to the visit at which its result was discussed.
    e.procedures = {{"MRI of the left knee", "2019-09-10", 1}};
    finish(e, day);
    return d;
}

// The operation was done in the hospital by the orthopaedist who planned it. The letterhead and
// facilityName are therefore those of the hospital, while provider and specialty are the same as
// in orthopaedicsLetter().
Document surgery() {
    const std::string day = "2019-11-05";
    Document d{"Hospital/2019-11-05 Operačný protokol.pdf", Form::pdf, "sk", day, {}, {}, true};
    d.pages.push_back(letterPage(
        hospital, "OPERAČNÝ PROTOKOL",
        {text(patientLines()), text({"Dátum operácie: 05.11.2019    Operatér: MUDr. Marek Zelenák",
                                     "Anestézia: spinálna"}),
         text({"Výkon: Artroskopia ľavého kolena, parciálna mediálna meniscektómia."}),
         text({"Nález: horizontálna ruptúra zadného rohu mediálneho menisku, odstránená nestabilná časť. Chrupka "
               "mediálneho kondylu femuru II. st. podľa Outerbridgea. Laterálny kompartment a väzy intaktné."}),
         text({"Priebeh bez komplikácií. Odporúčanie: barle 1 týždeň, rehabilitácia, Ibuprofen 400 mg pri bolesti. "
               "Kontrola 19.11.2019."}),
         signature({"MUDr. Marek Zelenák"})},
        "OPERATION REPORT",
        {text(patientEnglish()), text({"Date of operation: 05.11.2019    Surgeon: MUDr. Marek Zelenák",
                                       "Anaesthesia: spinal"}),
         text({"Procedure: Arthroscopy of the left knee, partial medial meniscectomy."}),
         text({"Findings: horizontal tear of the posterior horn of the medial meniscus, the unstable part removed. "
               "Cartilage of the medial femoral condyle Outerbridge grade II. Lateral compartment and ligaments intact."}),
         text({"No complications. Recommendation: crutches for 1 week, physiotherapy, Ibuprofen 400 mg for pain. "
               "Follow-up 19.11.2019."}),
         signature({"MUDr. Marek Zelenák"})}));
    Extraction& e = d.extraction;
    e.title = "Operation report — left knee arthroscopy";
    e.documentType = "hospital_record";
    e.specialty = "Orthopaedics";
    e.providerName = "MUDr. Marek Zelenák";
    e.facilityName = "Nemocnica sv. Lukáša Trnava";
    e.language = "sk";
    e.summaryEn = "Arthroscopic partial medial meniscectomy of the left knee on 05.11.2019 under spinal anaesthesia; "
                  "grade II cartilage damage of the medial condyle. Crutches, physiotherapy, follow-up 19.11.2019.";
    // The operation day is the one announced in orthopaedicsLetter(). The follow-up two weeks
    // later stays a plan, since letters() holds no document for that visit.
    e.dates = {{day, "procedure", "Arthroscopy of the left knee", 1},
               {"2019-11-19", "follow_up_planned", "Orthopaedic follow-up", 1}};
    // Closes the tear that orthopaedicsLetter() lists as "active". The Slovak wording differs
    // because each letter phrases the diagnosis in its own way; the English name and the code are
    // what tie the two together. The cartilage damage is told in the summary only and gets no
    // entry of its own.
    e.conditions = {{"Medial meniscus tear, left knee", "Ruptúra mediálneho menisku", "M23.2", "resolved", day, 1}};
    // "recommended" and "as needed" follow the letter's advice to take it for pain, with no fixed
    // schedule such as the 1-1-1 in discharge().
    e.medications = {{"Ibuprofen", "400 mg", "as needed", "oral", "recommended", day, 1}};
    e.procedures = {{"Arthroscopic partial medial meniscectomy, left knee", day, 1}};
    finish(e, day);
    return d;
}

// The one letter written in English, so it uses patientEnglish() for the patient block and "en" in
// both the document and the extraction.
Document dermatology() {
    const std::string day = "2021-06-08";
    Document d{"Dermatology/2021-06-08 Skin check Vienna.pdf", Form::pdf, "en", day, {}, {}, true};
    // No translated blocks are passed, because the letter is already in English and a second
    // version would only repeat it.
    d.pages.push_back(letterPage(
        derma, "DERMATOLOGY CONSULTATION",
        {text(patientEnglish()),
         text({"Reason for visit: full-skin examination, a changing mole on the back."}),
         text({"Findings: about 40 melanocytic naevi, dermoscopically benign, except one irregular naevus on the left "
               "scapula (6 mm), excised today for histology. Several seborrhoeic keratoses on the trunk (L82)."}),
         text({"Histology (15.06.2021): compound naevus with mild dysplasia, excised completely."}),
         text({"Plan: yearly skin check. Sun protection SPF 50. No treatment for the keratoses."}),
         signature({"Dr. Sarah Lindqvist, MD, dermatologist"})},
        "", {}));
    Extraction& e = d.extraction;
    e.title = "Dermatology skin check — naevus excision";
    e.documentType = "visit_note";
    e.specialty = "Dermatology";
    e.providerName = "Dr. Sarah Lindqvist";
    e.facilityName = "Dermatology Centre Vienna West";
    e.language = "en";
    e.summaryEn = "Full-skin examination on 08.06.2021. An irregular 6 mm naevus on the left scapula was excised; "
                  "histology showed a compound naevus with mild dysplasia, completely removed. Seborrhoeic keratoses "
                  "need no treatment. Yearly skin checks advised.";
    // The histology came a week after the visit, so it gets its own date and the kind "result".
    // The document as a whole stays dated to the visit.
    e.dates = {{day, "visit", "Dermatology consultation", 1},
               {"2021-06-15", "result", "Histology result", 1}};
    // std::nullopt stands where other letters give the wording in their own language, since here
    // that would be the English name again. The many benign moles from the findings are not
    // listed; only the excised one and the keratoses are.
    e.conditions = {{"Dysplastic naevus, left scapula", std::nullopt, "D22.5", "resolved", day, 1},
                    {"Seborrhoeic keratosis", std::nullopt, "L82", "active", day, 1}};
    e.procedures = {{"Excision of a naevus, left scapula", day, 1}};
    // The interval is given twice, in months and in words, and the two must agree: 12 with "Every
    // year", 24 with "Every 2 years", 48 with "Every 4 years". The date after them is the last
    // examination, from which the next one can be counted.
    e.checkups = std::vector<ExtractedCheckup>{
        {"Dermatologist", std::nullopt, 12, "Every year", day, "Full-skin examination with dermoscopy.", 1}};
    finish(e, day);
    return d;
}

// Starts the story of the blood pressure. The diagnoses and both medicines begin here and return
// in prescriptionPhoto(), cardiologyTrnava() and preventiveScan(), so a change of drug, dose or
// code has to be followed through all of them.
Document cardiologyBrno() {
    const std::string day = "2022-05-10";
    Document d{"Cardiology/2022-05-10 Kardiologie Brno.pdf", Form::pdf, "cs", day, {}, {}, true};
    d.pages.push_back(letterPage(
        cardioBrno, "KARDIOLOGICKÉ VYŠETŘENÍ",
        {text(patientLines("Datum narození: ")),
         text({"Důvod: opakovaně zvýšený krevní tlak při preventivní prohlídce, dyslipidémie."}),
         text({"Objektivně: TK 152/96 mmHg, TF 74/min, hmotnost 91 kg, výška 182 cm, BMI 27,5."}),
         text({"EKG: sinusový rytmus 72/min, bez ischemických změn. ECHO: normální rozměry oddílů, EF LK 60 %, "
               "bez chlopenních vad."}),
         text({"Dg.: I10 Esenciální hypertenze, E78.0 Čistá hypercholesterolémie"}),
         text({"Terapie: Ramipril 5 mg 1-0-0, Atorvastatin 20 mg 0-0-1. Režimová opatření, redukce hmotnosti, "
               "omezení soli. Domácí měření TK. Kontrola za 12 měsíců."}),
         signature({"MUDr. Tomáš Beneš, Ph.D., kardiolog"})},
        "CARDIOLOGY EXAMINATION",
        {text(patientEnglish()),
         text({"Reason: repeatedly raised blood pressure at a preventive check, dyslipidaemia."}),
         text({"Examination: BP 152/96 mmHg, HR 74/min, weight 91 kg, height 182 cm, BMI 27.5."}),
         text({"ECG: sinus rhythm 72/min, no ischaemic changes. ECHO: normal chamber sizes, LV EF 60 %, no valve "
               "disease."}),
         text({"Diagnosis: I10 Essential hypertension, E78.0 Pure hypercholesterolaemia"}),
         text({"Treatment: Ramipril 5 mg 1-0-0, Atorvastatin 20 mg 0-0-1. Lifestyle measures, weight loss, less "
               "salt. Home blood pressure monitoring. Follow-up in 12 months."}),
         signature({"MUDr. Tomáš Beneš, Ph.D., cardiologist"})}));
    Extraction& e = d.extraction;
    e.title = "Cardiology — hypertension and hypercholesterolaemia";
    e.documentType = "visit_note";
    e.specialty = "Cardiology";
    e.providerName = "MUDr. Tomáš Beneš, Ph.D.";
    e.facilityName = "KARDIO-CENTRUM Brno s.r.o.";
    e.language = "cs";
    e.summaryEn = "Cardiology examination for raised blood pressure (152/96 mmHg) and high cholesterol. Normal ECG "
                  "and echocardiogram (EF 60 %). Essential hypertension and hypercholesterolaemia diagnosed; "
                  "ramipril 5 mg and atorvastatin 20 mg started. Follow-up in 12 months.";
    // One day with two entries, since the visit and the first diagnosis of hypertension are
    // separate events in the patient's history.
    e.dates = {{day, "visit", "Cardiology examination", 1}, {day, "diagnosis", "Hypertension diagnosed", 1}};
    // The heart rate is the 74 from the examination, not the 72 of the ECG. Weight, height, BMI
    // and ejection fraction are of kind "measurement", so they cannot go through vital(). The BMI
    // has to fit the other two: 91 kg / (1.82 m × 1.82 m) = 27.47, printed as 27,5.
    e.observations = {vital(day, "Blood pressure systolic", "TK", "152", 152, "mmHg", "high"),
                      vital(day, "Blood pressure diastolic", "TK", "96", 96, "mmHg", "high"),
                      vital(day, "Heart rate", "TF", "74", 74, "/min"),
                      {day, 1, "measurement", "Weight", "hmotnost", "91", 91, "kg", std::nullopt, std::nullopt},
                      {day, 1, "measurement", "Height", "výška", "182", 182, "cm", std::nullopt, std::nullopt},
                      {day, 1, "measurement", "BMI", "BMI", "27,5", 27.5, "kg/m2", std::nullopt, "high"},
                      {day, 1, "measurement", "Ejection fraction", "EF LK", "60", 60, "%", std::nullopt, "normal"}};
    e.conditions = {{"Essential hypertension", "Esenciální hypertenze", "I10", "active", day, 1},
                    {"Pure hypercholesterolaemia", "Čistá hypercholesterolémie", "E78.0", "active", day, 1}};
    // The schedule counts tablets for morning, noon and evening: 1-0-0 is one in the morning and
    // 0-0-1 one in the evening. "started" marks the first of several mentions. Ramipril becomes
    // "current" on the prescription, "changed" when its dose is doubled, and "current" again at 10
    // mg.
    e.medications = {{"Ramipril", "5 mg", "1-0-0", "oral", "started", day, 1},
                     {"Atorvastatin", "20 mg", "0-0-1", "oral", "started", day, 1}};
    e.procedures = {{"Electrocardiogram", day, 1}, {"Echocardiography", day, 1}};
    finish(e, day);
    return d;
}

// The general practitioner writes out, two days later, what the cardiologist in Brno started. The
// drugs, doses and schedules must therefore match those in cardiologyBrno().
Document prescriptionPhoto() {
    const std::string day = "2022-05-12";
    Document d{"Prescriptions/2022-05-12 Recept.jpg", Form::photo, "sk", day, {}, {}, true};
    // A prescription names the insured person and the insurer but no address, so the patient block
    // is written here and not taken from patientLines().
    d.pages.push_back(letterPage(
        general, "LEKÁRSKY PREDPIS",
        {text({"Poistenec: " + patient + ", nar. " + std::string(birthDayPrinted), "Poisťovňa: ZP Tatra (27)"}),
         text({"Rp.", "Ramipril 5 mg tbl. 30", "S.: 1-0-0"}), text({"Rp.", "Atorvastatin 20 mg tbl. 30", "S.: 0-0-1"}),
         text({"Dátum: 12.05.2022"}), signature({"MUDr. Jana Kollárová"})},
        "PRESCRIPTION",
        {text({"Insured: " + patient + ", born " + std::string(birthDayPrinted), "Insurer: ZP Tatra (27)"}),
         text({"Rx", "Ramipril 5 mg tablets 30", "Sig.: 1-0-0"}), text({"Rx", "Atorvastatin 20 mg tablets 30", "Sig.: 0-0-1"}),
         text({"Date: 12.05.2022"}), signature({"MUDr. Jana Kollárová"})}));
    Extraction& e = d.extraction;
    e.title = "Prescription — ramipril and atorvastatin";
    e.documentType = "prescription";
    e.specialty = "General practice";
    e.providerName = "MUDr. Jana Kollárová";
    e.language = "sk";
    e.summaryEn = "Prescription of ramipril 5 mg in the morning and atorvastatin 20 mg in the evening, as started "
                  "by the cardiologist.";
    e.dates = {{day, "prescription", "Prescription written", 1}};
    // "current" and not "started", because the treatment began at the cardiology visit and this
    // only supplies it. The pack size of 30 stays in the letter text and is not part of the entry.
    e.medications = {{"Ramipril", "5 mg", "1-0-0", "oral", "current", day, 1},
                     {"Atorvastatin", "20 mg", "0-0-1", "oral", "current", day, 1}};
    finish(e, day);
    return d;
}

// The turning point of the treatment: ramipril goes from 5 mg to 10 mg, atorvastatin stays and
// pantoprazole ends. The 10 mg is the dose that preventiveScan() lists afterwards.
Document cardiologyTrnava() {
    const std::string day = "2023-06-12";
    Document d{"Cardiology/2023-06-12 Kardiológia kontrola.pdf", Form::pdf, "sk", day, {}, {}, true};
    d.pages.push_back(letterPage(
        cardioTrnava, "KARDIOLOGICKÁ KONTROLA",
        {text(patientLines()),
         text({"Anamnéza: hypertenzia od 05/2022, liečba ramipril 5 mg a atorvastatín 20 mg. Domáce merania "
               "okolo 140/90. Pantoprazol 20 mg od 2020 pre pálenie záhy – ťažkosti ustúpili."}),
         text({"Objektívne: TK 138/88 mmHg, P 68/min, hmotnosť 88 kg."}),
         text({"Dg.: I10 Esenciálna hypertenzia, E78.0 Hypercholesterolémia – kompenzovaná"}),
         text({"Zmena liečby: Ramipril zvýšiť na 10 mg 1-0-0. Atorvastatín 20 mg 0-0-1 ponechať. "
               "Pantoprazol 20 mg vysadiť."}),
         text({"Ďalšia kontrola: 18.05.2027 o 9:30, so sebou domáce merania TK."}),
         signature({"MUDr. Lucia Beňová, kardiológ"})},
        "CARDIOLOGY FOLLOW-UP",
        {text(patientEnglish()),
         text({"History: hypertension since 05/2022, on ramipril 5 mg and atorvastatin 20 mg. Home readings around "
               "140/90. Pantoprazole 20 mg since 2020 for heartburn – symptoms resolved."}),
         text({"Examination: BP 138/88 mmHg, pulse 68/min, weight 88 kg."}),
         text({"Diagnosis: I10 Essential hypertension, E78.0 Hypercholesterolaemia – controlled"}),
         text({"Change of treatment: increase ramipril to 10 mg 1-0-0. Keep atorvastatin 20 mg 0-0-1. "
               "Stop pantoprazole 20 mg."}),
         text({"Next follow-up: 18.05.2027 at 9:30, bring home blood pressure readings."}),
         signature({"MUDr. Lucia Beňová, cardiologist"})}));
    Extraction& e = d.extraction;
    e.title = "Cardiology follow-up — ramipril increased";
    e.documentType = "visit_note";
    e.specialty = "Cardiology";
    e.providerName = "MUDr. Lucia Beňová";
    e.facilityName = "Kardiologická ambulancia MUDr. Lucia Beňová";
    e.language = "sk";
    e.summaryEn = "Hypertension not fully controlled (138/88 mmHg, home readings about 140/90): ramipril increased "
                  "from 5 mg to 10 mg, atorvastatin continued, pantoprazole stopped. Next visit 18.05.2027.";
    // The date holds only the day, so the hour goes into the label. appointments() announces the
    // same visit, so the day and the 9:30 have to be changed in both places.
    e.dates = {{day, "visit", "Cardiology follow-up", 1},
               {"2027-05-18", "follow_up_planned", "Cardiology follow-up at 9:30", 1}};
    // The pulse is printed as P here and as TF in the Brno letter; both are given the name "Heart
    // rate", so the readings line up across the two letters. Height and BMI are absent because
    // this letter does not state them.
    e.observations = {vital(day, "Blood pressure systolic", "TK", "138", 138, "mmHg", "high"),
                      vital(day, "Blood pressure diastolic", "TK", "88", 88, "mmHg", "high"),
                      vital(day, "Heart rate", "P", "68", 68, "/min"),
                      {day, 1, "measurement", "Weight", "hmotnosť", "88", 88, "kg", std::nullopt, std::nullopt}};
    // The letter knows only the month, "05/2022", so the date is shortened to year and month and
    // no day is made up. It is the month of the diagnosis in cardiologyBrno().
    e.conditions = {{"Essential hypertension", "Esenciálna hypertenzia", "I10", "active", "2022-05", 1},
                    {"Hypercholesterolaemia", "Hypercholesterolémia", "E78.0", "active", "2022-05", 1}};
    // A "changed" entry carries the new dose; the old 5 mg is found only in the summary and the
    // letter text. Pantoprazole has no schedule in the letter, hence std::nullopt. Its entry is
    // dated to the day it was stopped, while its start in 2020 stays in the text.
    e.medications = {{"Ramipril", "10 mg", "1-0-0", "oral", "changed", day, 1},
                     {"Atorvastatin", "20 mg", "0-0-1", "oral", "current", day, 1},
                     {"Pantoprazole", "20 mg", std::nullopt, "oral", "stopped", day, 1}};
    finish(e, day);
    return d;
}

// A certificate states fitness and nothing else, so there are no observations, conditions or
// medications. What it adds to the record is the visit and the date by which the next examination
// is due.
Document occupationalCertificate() {
    const std::string day = "2024-01-15";
    Document d{"Work/2024-01-15 Posudok spôsobilosti.docx", Form::docx, "sk", day, {}, {}, true};
    // The letterhead is a single line used only here, so it is written in place and has no
    // constant above.
    d.pages.push_back(letterPage(
        {"PRACOVNÁ ZDRAVOTNÁ SLUŽBA TRNAVA s.r.o."}, "LEKÁRSKY POSUDOK O SPÔSOBILOSTI NA PRÁCU",
        {text({"Zamestnanec: " + patient + ", nar. " + std::string(birthDayPrinted),
               "Pracovná pozícia: projektový manažér (kategória práce 1)"}),
         text({"Na základe preventívnej prehliadky zo dňa 15.01.2024 je posudzovaný spôsobilý na výkon práce."}),
         text({"Nasledujúca prehliadka: do 01/2028."}), signature({"MUDr. Ivan Hudec, lekár pracovnej zdravotnej služby"})},
        "MEDICAL CERTIFICATE OF FITNESS FOR WORK",
        {text({"Employee: " + patient + ", born " + std::string(birthDayPrinted),
               "Position: project manager (work category 1)"}),
         text({"Based on the preventive examination of 15.01.2024 the employee is fit for work."}),
         text({"Next examination: by 01/2028."}), signature({"MUDr. Ivan Hudec, occupational health physician"})}));
    Extraction& e = d.extraction;
    e.title = "Certificate of fitness for work";
    e.documentType = "certificate";
    e.specialty = "Occupational medicine";
    e.providerName = "MUDr. Ivan Hudec";
    e.facilityName = "Pracovná zdravotná služba Trnava s.r.o.";
    e.language = "sk";
    e.summaryEn = "Occupational preventive examination on 15.01.2024: fit for work as a project manager. Next "
                  "examination by 01/2028.";
    // The due date is printed as 01/2028 and is kept to the month.
    e.dates = {{day, "visit", "Occupational preventive examination", 1},
               {"2028-01", "follow_up_planned", "Next occupational examination", 1}};
    // 48 months from January 2024 gives January 2028, the same month as the planned examination
    // above. If the interval or the last date changes, that entry and the letter text have to
    // follow.
    e.checkups = std::vector<ExtractedCheckup>{{"Occupational health examination", "Preventívna prehliadka PZS", 48,
                                                "Every 4 years", day, "Fitness for work in category 1.", 1}};
    finish(e, day);
    return d;
}

// The only document with two pages. Page numbers in the extraction count from 1 in the order of
// the push_back calls, so swapping the two calls would make the entries below point to the wrong
// page.
Document preventiveScan() {
    const std::string day = "2025-02-03";
    Document d{"General practitioner/2025-02-03 Preventívna prehliadka (sken).pdf", Form::scan, "sk", day, {}, {}, true};
    // The findings page carries no signature, because the letter runs on and is signed at the end
    // of the second page.
    d.pages.push_back(letterPage(
        general, "PREVENTÍVNA PREHLIADKA",
        {text(patientLines()),
         text({"Lieky: Ramipril 10 mg 1-0-0, Atorvastatín 20 mg 0-0-1, Vitamín D3 2000 IU 1× denne."}),
         text({"TK 134/84 mmHg, P 70/min, hmotnosť 88 kg, výška 182 cm, BMI 26,6, obvod pása 98 cm."}),
         text({"Glykémia nalačno opakovane 5,8–6,1 mmol/l, HbA1c 41 mmol/mol: porucha glukózy nalačno (R73.0). "
               "Diéta, pohyb, kontrola o rok."})},
        "PREVENTIVE CHECK-UP",
        {text(patientEnglish()),
         text({"Medication: Ramipril 10 mg 1-0-0, Atorvastatin 20 mg 0-0-1, Vitamin D3 2000 IU once daily."}),
         text({"BP 134/84 mmHg, pulse 70/min, weight 88 kg, height 182 cm, BMI 26.6, waist 98 cm."}),
         text({"Fasting glucose repeatedly 5.8–6.1 mmol/l, HbA1c 41 mmol/mol: impaired fasting glucose (R73.0). "
               "Diet, exercise, check in a year."})}));
    // The table's first row is its heading, and every row has three cells. The rows and their
    // order are the same in both languages; only the words differ, while the dates are repeated as
    // printed.
    d.pages.push_back(letterPage(
        general, "PREVENTÍVNE PREHLIADKY – PREHĽAD",
        {{Kind::table, {}, {{"Prehliadka", "Interval", "Posledná"},
                            {"Všeobecný lekár", "raz za dva roky", "03.02.2025"},
                            {"Zubný lekár", "raz za rok", "14.11.2025"},
                            {"Očný lekár", "raz za dva roky", "09.12.2024"}}},
         text({"Ďalšia preventívna prehliadka: február 2027."}),
         signature({"MUDr. Jana Kollárová, všeobecný lekár"})},
        "PREVENTIVE CHECK-UPS – OVERVIEW",
        {{Kind::table, {}, {{"Check-up", "Interval", "Last"},
                            {"General practitioner", "every two years", "03.02.2025"},
                            {"Dentist", "once a year", "14.11.2025"},
                            {"Ophthalmologist", "every two years", "09.12.2024"}}},
         text({"Next preventive check-up: February 2027."}),
         signature({"MUDr. Jana Kollárová, general practitioner"})}));
    Extraction& e = d.extraction;
    e.title = "Preventive check-up — general practitioner";
    e.documentType = "visit_note";
    e.specialty = "General practice";
    e.providerName = "MUDr. Jana Kollárová";
    e.language = "sk";
    e.summaryEn = "Preventive check-up on 03.02.2025: blood pressure 134/84 mmHg on ramipril 10 mg, BMI 26.6. "
                  "Impaired fasting glucose (HbA1c 41 mmol/mol) managed with diet and exercise. Next preventive "
                  "check-up in February 2027.";
    // The two entries come from different pages: the visit from the first, the planned check-up
    // from below the table on the second. The letter says only February 2027, so the date has no
    // day.
    e.dates = {{day, "visit", "Preventive check-up", 1}, {"2027-02", "follow_up_planned", "Next preventive check-up", 2}};
    // Reuses the summary as the text of the event, so it has to stand after summaryEn is set, or
    // it would take an empty text. The last two numbers are the first and last page, here the
    // whole document.
    e.events = {{day, "Preventive check-up", e.summaryEn, 1, 2}};
    // The flags are judged one by one: 134 is "high" while the diastolic 84 is "normal". The BMI
    // agrees with the weight and height in the letter: 88 kg / (1.82 m × 1.82 m) = 26.57, printed
    // as 26,6. The blood sugar values are a range and a repeated finding, and they are told in the
    // summary and through the condition below.
    e.observations = {vital(day, "Blood pressure systolic", "TK", "134", 134, "mmHg", "high"),
                      vital(day, "Blood pressure diastolic", "TK", "84", 84, "mmHg", "normal"),
                      vital(day, "Heart rate", "P", "70", 70, "/min"),
                      {day, 1, "measurement", "Weight", "hmotnosť", "88", 88, "kg", std::nullopt, std::nullopt},
                      {day, 1, "measurement", "BMI", "BMI", "26,6", 26.6, "kg/m2", std::nullopt, "high"},
                      {day, 1, "measurement", "Waist circumference", "obvod pása", "98", 98, "cm", std::nullopt,
                       std::nullopt}};
    // The glucose disorder is dated to this visit. Hypertension has no date because this letter
    // does not say when it began; the month is known from cardiologyTrnava().
    e.conditions = {{"Impaired fasting glucose", "Porucha glukózy nalačno", "R73.0", "active", day, 1},
                    {"Essential hypertension", "Hypertenzia", "I10", "active", std::nullopt, 1}};
    e.medications = {{"Ramipril", "10 mg", "1-0-0", "oral", "current", day, 1},
                     {"Atorvastatin", "20 mg", "0-0-1", "oral", "current", day, 1},
                     {"Vitamin D3", "2000 IU", "once daily", "oral", "current", day, 1}};
    // Taken from the table on the second page, hence page 2 in each entry. The Slovak names are
    // those of its first column, and "raz za dva roky" becomes 24 months. For the general
    // practitioner, 24 months after February 2025 gives the February 2027 planned above.
    e.checkups = std::vector<ExtractedCheckup>{
        {"General practitioner", "Všeobecný lekár", 24, "Every 2 years", day, "Preventive examination with blood tests.", 2},
        {"Dentist", "Zubný lekár", 12, "Every year", "2025-11-14", "Dental check-up.", 2},
        {"Ophthalmologist", "Očný lekár", 24, "Every 2 years", "2024-12-09", "Eye examination.", 2}};
    finish(e, day);
    return d;
}

// The same six vaccinations are written down three times: in rows for the card, in diseases for
// its translation and in given for the extraction. A new one has to be added to all three, and to
// the summary if it changes the years named there.
Document vaccinationCard() {
    // The day of the latest vaccination on the card, so it has to move when a newer one is added.
    const std::string day = "2025-10-20";
    Document d{"Vaccinations/Očkovací preukaz.jpg", Form::photo, "sk", day, {}, {}, true};
    // Row 0 is the heading and the vaccinations follow in order of time. The rows go onto the card
    // unchanged and also supply the dates and batches for the English table.
    const std::vector<std::vector<std::string>> rows{{"Dátum", "Očkovanie", "Vakcína, šarža", "Podpis"},
                                                     {"10.04.2018", "tetanus", "Tetavax, T1842", "[podpis]"},
                                                     {"12.04.2020", "kliešťová encefalitída", "FSME-Immun, F0412", "[podpis]"},
                                                     {"28.05.2021", "COVID-19", "Comirnaty, EW2243", "[podpis]"},
                                                     {"20.10.2023", "chrípka", "Vaxigrip Tetra, V3310", "[podpis]"},
                                                     {"21.10.2024", "chrípka", "Vaxigrip Tetra, V4402", "[podpis]"},
                                                     {"20.10.2025", "chrípka", "Vaxigrip Tetra, V5127", "[podpis]"}};
    std::vector<std::vector<std::string>> english{{"Date", "Vaccination", "Vaccine, batch", "Signature"}};
    // One name for each row below the heading, in the same order, so it is one shorter than rows.
    // Influenza stands three times because it was given in three years.
    const std::vector<std::string> diseases{"tetanus", "tick-borne encephalitis", "COVID-19", "influenza", "influenza",
                                            "influenza"};
    // Starts at 1 to skip the heading, which english already has. The names are shifted by one: i
    // = 2 takes the date 12.04.2020 from rows[2] and "tick-borne encephalitis" from diseases[1].
    // With fewer names than vaccinations, diseases[i - 1] would read past the end of the vector,
    // which is undefined behaviour.
    for (std::size_t i = 1; i < rows.size(); ++i) english.push_back({rows[i][0], diseases[i - 1], rows[i][2], "[signature]"});
    // The Slovak side has the name of the card as its letterhead and the patient as its title. The
    // English side needs its title for the translated card name, so the patient moves into a text
    // block and that side has one block more.
    d.pages.push_back(letterPage({"OČKOVACÍ PREUKAZ"}, patient + ", nar. " + std::string(birthDayPrinted),
                                 {{Kind::table, {}, rows}}, "VACCINATION CARD",
                                 {text({patient + ", born " + std::string(birthDayPrinted)}), {Kind::table, {}, english}}));
    // Provider, facility and specialty stay unset, since a card filled in over several years has
    // no single author.
    Extraction& e = d.extraction;
    e.title = "Vaccination card";
    e.documentType = "vaccination";
    e.language = "sk";
    e.summaryEn = "Vaccination card: tetanus 2018, tick-borne encephalitis 2020, COVID-19 2021 and influenza every "
                  "autumn from 2023 to 2025.";
    // Dates are turned round to year first, and disease and vaccine are joined into one label. The
    // order follows rows, which makes the two lists easy to compare by eye, as nothing in the code
    // checks them against each other.
    const std::vector<std::pair<std::string, std::string>> given{
        {"2018-04-10", "Tetanus (Tetavax)"},         {"2020-04-12", "Tick-borne encephalitis (FSME-Immun)"},
        {"2021-05-28", "COVID-19 (Comirnaty)"},      {"2023-10-20", "Influenza (Vaxigrip Tetra)"},
        {"2024-10-21", "Influenza (Vaxigrip Tetra)"}, {"2025-10-20", "Influenza (Vaxigrip Tetra)"}};
    // Each vaccination gives two entries with the same date. The first pair becomes a date of kind
    // "vaccination" labelled "Tetanus (Tetavax)" and a procedure "Vaccination: Tetanus (Tetavax)".
    // Both lists are empty before the loop, so they end up in the order of given.
    for (const auto& [date, what] : given) {
        e.dates.push_back({date, "vaccination", what, 1});
        e.procedures.push_back({"Vaccination: " + what, date, 1});
    }
    e.events = {{day, "Vaccination card", e.summaryEn, 1, 1}};
    finish(e, day);
    return d;
}

// An invitation looks only ahead: its planned visits lie after the day of the letter, and it has
// no findings, conditions or medicines.
Document appointments() {
    const std::string day = "2026-11-02";
    Document d{"General practitioner/2026-11-02 Pozvánka na vyšetrenia.pdf", Form::pdf, "sk", day, {}, {}, true};
    // The bullets are lines of one text block and not blocks of their own, so the introduction and
    // its list stay together.
    d.pages.push_back(letterPage(
        general, "POZVÁNKA",
        {text({"Vážený pán " + patient + ","}),
         text({"objednali sme Vás na tieto vyšetrenia:",
               "• očné vyšetrenie – MUDr. Zuzana Hlavatá, 09.12.2026 o 10:15",
               "• kardiologická kontrola – MUDr. Lucia Beňová, 18.05.2027 o 9:30",
               "• preventívna prehliadka u všeobecného lekára – február 2027, termín dohodneme"}),
         text({"Na kardiologickú kontrolu prineste záznam domácich meraní tlaku."}), signature({"MUDr. Jana Kollárová"})},
        "INVITATION",
        {text({"Dear Mr " + patient + ","}),
         text({"we have booked the following examinations for you:",
               "• eye examination – MUDr. Zuzana Hlavatá, 09.12.2026 at 10:15",
               "• cardiology follow-up – MUDr. Lucia Beňová, 18.05.2027 at 9:30",
               "• preventive check-up with the general practitioner – February 2027, date to be agreed"}),
         text({"Please bring your home blood pressure log to the cardiology follow-up."}),
         signature({"MUDr. Jana Kollárová"})}));
    Extraction& e = d.extraction;
    e.title = "Appointments — eye examination and cardiology follow-up";
    e.documentType = "referral";
    e.specialty = "General practice";
    e.providerName = "MUDr. Jana Kollárová";
    e.language = "sk";
    e.summaryEn = "Invitation to an eye examination on 09.12.2026, a cardiology follow-up on 18.05.2027 and a "
                  "preventive check-up in February 2027.";
    // The day of the letter itself is missing here, as nothing was examined then. The eye
    // examination falls exactly 24 months after the one of 09.12.2024 in preventiveScan(), and the
    // cardiology visit is the one set in cardiologyTrnava(). The third has no agreed day, so its
    // date ends at the month.
    e.dates = {{"2026-12-09", "follow_up_planned", "Eye examination at 10:15 with MUDr. Zuzana Hlavatá", 1},
               {"2027-05-18", "follow_up_planned", "Cardiology follow-up at 9:30 with MUDr. Lucia Beňová", 1},
               {"2027-02", "follow_up_planned", "Preventive check-up with the general practitioner", 1}};
    // Gives the invitation its place in the history under its own day, which the list of dates
    // above leaves out.
    e.events = {{day, "Invitation to examinations", e.summaryEn, 1, 1}};
    finish(e, day);
    return d;
}

// The patient's own words from before the X-ray, and so the earliest mention of the knee. It names
// no provider, facility or specialty, since no doctor wrote it.
Document kneeNote() {
    // The day of the last of the three notes, which is when the file reached its present state.
    const std::string day = "2019-08-25";
    Document d{"Notes/Poznámky – koleno.txt", Form::text, "sk", day, {}, {}, true};
    // The page is built directly from two lists of blocks, the Slovak one and then the English
    // one. letterPage() is not used because a private note has neither letterhead nor title.
    d.pages.push_back({{text({"Koleno – moje poznámky", "",
                              "12.06.2019 po behu 10 km bolesť vnútornej strany ľavého kolena",
                              "20.07.2019 koleno sa „zaseklo“ pri schodoch, po chvíli povolilo",
                              "25.08.2019 bolí aj v noci, ibuprofen pomáha. Objednať sa na ortopédiu!"})},
                       {text({"Knee – my notes", "", "12.06.2019 pain on the inner side of the left knee after a 10 km run",
                              "20.07.2019 the knee \"locked\" on the stairs, released after a while",
                              "25.08.2019 hurts at night too, ibuprofen helps. Book the orthopaedist!"})}});
    Extraction& e = d.extraction;
    e.title = "Personal notes — left knee pain";
    e.documentType = "other";
    e.language = "sk";
    e.summaryEn = "The patient's own notes on left knee pain after running since June 2019, with an episode of "
                  "locking; ibuprofen helps.";
    // Holds the first two notes; the third falls on the document's own day, which the event below
    // carries.
    e.dates = {{"2019-06-12", "other", "Knee pain after running", 1}, {"2019-07-20", "other", "Knee locked", 1}};
    // A complaint and not a diagnosis: it is "suspected" and has no code. The conditions with
    // codes come later, from the X-ray report and the orthopaedist.
    e.conditions = {{"Left knee pain", "bolesť ľavého kolena", std::nullopt, "suspected", "2019-06-12", 1}};
    // Neither a dose nor a course is noted, only that it helps, so the dose is std::nullopt and
    // the status "historical".
    e.medications = {{"Ibuprofen", std::nullopt, "as needed", "oral", "historical", day, 1}};
    e.events = {{day, "Knee notes", e.summaryEn, 1, 1}};
    finish(e, day);
    // Relies on finish() having put its own entry first. Before that call, begin() would be the
    // knee pain of 2019-06-12, and that entry would be lost instead. If finish() ever placed its
    // entry elsewhere, this line would have to search for it.
    e.dates.erase(e.dates.begin());  // a note of one's own names no birth date
    return d;
}

}  // namespace

// The one way to reach the builders, which are hidden in the unnamed namespace: a new letter
// appears only once its call is added here. The documents run in order of their day, from 2017 to
// 2026, except that kneeNote() of 2019 comes last. Each call builds the whole set anew, so callers
// can change what they receive without affecting others.
std::vector<Document> letters() {
    return {discharge(),        kneeRadiograph(),   orthopaedicsLetter(),     surgery(),
            dermatology(),      cardiologyBrno(),   prescriptionPhoto(),      cardiologyTrnava(),
            occupationalCertificate(), preventiveScan(), vaccinationCard(), appointments(), kneeNote()};
}

}  // namespace zelt::sample
