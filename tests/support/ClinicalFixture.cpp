/*
 * Fills a FixtureLibrary with fixed rows for tests: documents first, then the conditions,
 * medicines, dates and lab values that point to them by document id. Small local lambdas take the
 * fields that vary and build the rows. addVisitSummaryRecords runs addClinicalRecords itself and
 * then adds to some of the same documents, so a test calls one of the two, not both. Tables for
 * imaging, health samples and logs are written with SQL through library.db(). The dates are
 * literals, and many rows matter by how they agree or clash with a row of another document, so a
 * changed value can undo a pair.
 */
#include "tests/support/ClinicalFixture.hpp"

#include "ZeltCore/imaging/ImagingStudy.hpp"

namespace zelt::test {

void addClinicalRecords(FixtureLibrary& library) {
    // The defaults describe a processed document about the patient. Title and date may be empty,
    // as for the scans further down.
    auto doc = [&](std::string id, std::string path, Text title, Text date, std::string status = "processed",
                   Text aboutOther = std::nullopt, Text detail = std::nullopt) {
        library.add(DocumentRow{.id = std::move(id), .path = std::move(path), .title = std::move(title),
                                .date = std::move(date), .status = std::move(status),
                                .aboutOther = std::move(aboutOther), .statusDetail = std::move(detail)});
    };
    // The date comes after the page, so a call that gives a date must spell out the page too, as
    // d03 does.
    auto condition = [&](std::string doc, std::string name, Text icd, Text status, Integer page = 1,
                         Text date = std::nullopt) {
        library.add(ConditionRow{.docID = std::move(doc), .name = std::move(name), .icd10 = std::move(icd),
                                 .status = std::move(status), .date = std::move(date), .page = page});
    };
    auto medication = [&](std::string doc, std::string name, Text dose, Text frequency, Text status) {
        library.add(MedicationRow{.docID = std::move(doc), .name = std::move(name), .dose = std::move(dose),
                                  .frequency = std::move(frequency), .status = std::move(status), .page = 1});
    };
    auto dated = [&](std::string doc, std::string date, std::string kind, Text description) {
        library.add(DateRow{.docID = std::move(doc), .date = std::move(date), .kind = std::move(kind),
                            .description = std::move(description), .page = 1});
    };
    // The value and unit are as reported; norm and normUnit hold the same result converted to
    // another unit and stay empty for most calls.
    auto lab = [&](std::string doc, std::string name, Text date, double value, Text unit, Real norm = std::nullopt,
                   Text normUnit = std::nullopt) {
        library.add(ObservationRow{.docID = std::move(doc), .name = std::move(name), .date = std::move(date),
                                   .valueNum = value, .unit = std::move(unit), .valueNorm = norm,
                                   .unitNorm = std::move(normUnit), .page = 1});
    };

    doc("d01", "2024/2024-05-20 Cardiology.pdf", "Cardiology visit", "2024-05-20");
    library.add(EventRow{.docID = "d01", .date = "2024-05-20", .title = "Cardiology visit", .pageStart = 1, .pageEnd = 2});
    condition("d01", "Essential hypertension", "I10", "active");
    condition("d01", "Hyperlipidemia", "E78.5", "active");
    // The same substance appears in d02 as bisoprolol, at 2.5 mg instead of 5 mg, so the two rows
    // match by ingredient but not by name or dose.
    medication("d01", "Concor 5 mg", "5 mg", "1-0-0", "current");
    medication("d01", "Atoris 20 mg", "20 mg", "0-0-1", "current");

    doc("d02", "2023/2023-11-02 GP.pdf", "GP check-up", "2023-11-02");
    // The code sits inside the name and the code field is empty, while d01 has I10 in its own
    // field for the same disease.
    condition("d02", "Hypertension (I10)", std::nullopt, "active");
    // An old short form for type 2 diabetes, which d03 spells out; the two share a code but not a
    // word.
    condition("d02", "NIDDM", "E11.9", "active");
    medication("d02", "Bisoprolol 2.5 mg", "2.5 mg", "1-0-0", "current");
    medication("d02", "Metformin 500 mg", "500 mg", "1-0-1", "current");
    // A brand of the olmesartan and hydrochlorothiazide combination that d03 lists by its
    // substances, with the same dose of 20/12.5 mg.
    medication("d02", "Benicar HCT", "20/12.5 mg", "1-0-0", "current");

    doc("d03", "2022/2022-03-15 Diabetology.pdf", "Diabetology", "2022-03-15");
    // The code lacks its dot: E119 here is E11.9 in d02. The onset is known to the year alone.
    condition("d03", "Diabetes mellitus type 2", "E119", "active", 1, "2019");
    // The same medicine and strength as in d02, with the dose written 500MG instead of 500 mg and
    // kept out of the name.
    medication("d03", "Metformin", "500MG", "1-0-1", "started");
    // A supply, not a medicine, so it has neither dose nor frequency.
    medication("d03", "Lancets", std::nullopt, std::nullopt, "current");
    medication("d03", "Olmesartan/Hydrochlorothiazide", "20/12.5 mg", std::nullopt, "current");

    doc("d04", "2024/2024-02-10 ENT.pdf", "ENT", "2024-02-10");
    condition("d04", "Acute sinusitis", "J01.9", "resolved");
    // The name repeats the dose and carries the daily schedule, while the frequency field holds
    // the length of the course. Seven days from 2024-02-10 end in February, well before June 2024.
    medication("d04", "Augmentin 1 g - 1-0-1", "1 g", "for 7 days", "started");
    medication("d04", "Probiotics", std::nullopt, std::nullopt, "current");

    doc("d05", "2024/2024-03-01 Orthopedics.pdf", "Orthopedics", "2024-03-01");
    // Left knee here and right knee in d06: the names differ by the side alone, so joining them
    // would lose a condition.
    condition("d05", "Left knee arthrosis", "M17.1", "active");
    condition("d05", "Partial supraspinatus tear, left", "M75.1", "active");

    doc("d06", "2023/2023-06-01 Orthopedics.pdf", "Orthopedics", "2023-06-01");
    condition("d06", "Right knee arthrosis", std::nullopt, "active");
    // Still marked current, although ten days from 2023-06-01 ran out in the same month.
    medication("d06", "Aulin 100 mg", "100 mg", "for 10 days", "current");

    doc("d07", "Mail/2024-04-02 - Re výsledky.txt", "Re: výsledky", "2024-04-02");
    condition("d07", "Insomnia", std::nullopt, "active");
    // The remark in brackets is part of the stored name, so matching on the whole name would miss
    // plain melatonin.
    medication("d07", "Melatonin (patient request)", std::nullopt, std::nullopt, "current");

    // The document's own date is just a year, and its vaccinations are dated to the day, the month
    // or the year. Code that reads these dates must accept all three lengths.
    doc("d08", "Vaccinations/Očkovací preukaz.jpg", "Očkovací preukaz", "2021");
    dated("d08", "2021-06-01", "vaccination", "Comirnaty");
    // Slovak for a vaccination against influenza; d13 plans the next one in English. The row below
    // is for tick-borne encephalitis.
    dated("d08", "2019-10-15", "vaccination", "Očkovanie proti chrípke");
    dated("d08", "2018-05", "vaccination", "Očkovanie proti kliešťovej encefalitíde");
    dated("d08", "2010", "vaccination", "Tetanus");

    doc("d09", "2021/2021-06-01 Vaccination certificate.pdf", "COVID-19 vaccination certificate", "2021-06-01");
    // The same vaccination as the first one of d08, dated to the month here and to the day there,
    // and named by the disease instead of the product. The procedure below states it once more,
    // with no date.
    dated("d09", "2021-06", "vaccination", "COVID-19 vaccination, dose 2");
    library.add(ProcedureRow{.docID = "d09", .name = "Vaccination", .page = 1});

    doc("d10", "2024/2024-01-15 Lab.pdf", "Laboratory results", "2024-01-15");
    // 99 mg/dL of glucose divided by about 18 gives 5.5 mmol/L, so the two values agree.
    lab("d10", "Glucose", "2024-01-15", 99, "mg/dL", 5.5, "mmol/L");
    lab("d10", "LDL cholesterol", "2024-01-15", 3.1, "mmol/L");
    lab("d10", "HbA1c", "2024-01-15", 6.8, "%");
    lab("d10", "Potassium", "2024-01-15", 4.4, "mmol/L");

    doc("d11", "Mail/2024-01-16 - Fwd Lab.txt", "Fwd: Lab", "2024-01-16");
    // The sample date is that of d10, a day before this mail, but the value is 3.4 where d10 has
    // 3.1: two results for one test on one day.
    lab("d11", "LDL cholesterol", "2024-01-15", 3.4, "mmol/L");
    // Ten times the 6.8 % of d10 for the same day, as when a decimal point is lost.
    lab("d11", "HbA1c", "2024-01-15", 68, "%");

    doc("d12", "2023/2023-09-09 Lab.pdf", "Lab", "2023-09-09");
    lab("d12", "Potassium", "2023-09-09", 4.1, "mmol/L");
    // A second potassium for the same day and document, about ten times the first and without a
    // unit.
    lab("d12", "Potassium", "2023-09-09", 44, std::nullopt);
    // Lies 115 years before the document's date and long before the birth date in the profile.
    dated("d12", "1908-09-09", "collection", "Sample taken");

    doc("d13", "2024/2024-05-30 Referral.pdf", "Referral", "2024-05-30");
    // Both planned dates fall after 15 June 2024, so they are still ahead on the day the screens
    // are set to. This one is a vaccination by its words, not by its kind.
    dated("d13", "2024-09-01", "follow_up_planned", "Influenza vaccination in autumn");
    dated("d13", "2024-07-01", "follow_up_planned", "Cardiology check-up");
    // The same day as the planned check-up above, under another title and as an event, so one
    // appointment is told twice.
    library.add(EventRow{.docID = "d13", .date = "2024-07-01", .title = "Cardiology control", .pageStart = 2});
    // Measured seven months after the date of the document that reports it, and in the future as
    // seen from June 2024.
    lab("d13", "Weight", "2025-01-01", 82, "kg");

    // The aboutOther text marks the record as the mother's. Her heart failure, warfarin and birth
    // date of 1950 must stay out of the patient's own lists and must not count as a clash with the
    // profile.
    doc("d14", "Family/Mother discharge.pdf", "Discharge report", "2022-10-10", "processed", "mother (born 1950)");
    condition("d14", "Heart failure", "I50.9", "active");
    medication("d14", "Warfarin", "3 mg", std::nullopt, "current");
    dated("d14", "1950-02-03", "birth", "Patient born");

    doc("d15", "Scans/scan-0001.jpg", std::nullopt, std::nullopt);
    // Four unreadable places in a short line, three marked [illegible] and one [?], in a document
    // with no title and no date.
    library.add(PageRow{.docID = "d15", .page = 1,
                        .textOriginal = "Výsledok: [illegible] mmol/l, [?] pozitívny, [illegible] [illegible]"});

    // Neither this document nor the next gets further rows: the status is all a screen has to show
    // for them.
    doc("d16", "Scans/insurance.pdf", std::nullopt, std::nullopt, "locked");
    doc("d17", "Scans/old.doc", std::nullopt, std::nullopt, "unsupported");

    doc("d18", "2020/2020-02-02 Surgery.pdf", "Surgery discharge", "2020-02-02");
    // The operation below removes the gallbladder, which fits gallstones marked historical rather
    // than active.
    condition("d18", "Cholelithiasis", "K80.2", "historical");
    library.add(ProcedureRow{.docID = "d18", .name = "Laparoscopic cholecystectomy", .page = 1});
    // Recommended is not the same as taken: the row names a class of medicines with no dose.
    medication("d18", "Statin", std::nullopt, std::nullopt, "recommended");
    // One year off the birth date that the profile gets at the end, 1980-05-01.
    dated("d18", "1979-05-01", "birth", "Date of birth");
    // A diagnosis from before the patient was born, by either birth date.
    dated("d18", "1975", "diagnosis", "Childhood asthma");

    // Has the title and date of d01 and differs by its path, as a photo of the same report would.
    // It gets no rows of its own.
    doc("d19", "2024/2024-05-20 Cardiology (photo).jpg", "Cardiology visit", "2024-05-20");

    doc("d20", "2024/2024-06-10 Allergy.pdf", "Allergology", "2024-06-10");
    condition("d20", "Penicillin allergy", "Z88.0", "active");
    // An allergic disease rather than an allergy to a substance, so the word allergic alone does
    // not put it beside the penicillin row.
    condition("d20", "Seasonal allergic rhinitis", "J30.2", "active");
    medication("d20", "Xyzal 5 mg", "5 mg", "0-0-1", "current");
    // A vaccine listed among the medicines.
    medication("d20", "Boostrix", std::nullopt, std::nullopt, "recommended");

    // The reference for the birth dates in d14 and d18 and for dates that lie before the patient's
    // life.
    library.profile("DateOfBirth", "1980-05-01");
}

namespace {

// The columns and the JSON come from the same study object, so they cannot disagree; the title
// column holds the computed display title, not the description as given.
void addImagingStudy(FixtureLibrary& library, const ImagingStudy& study) {
    library.db().run(
        "INSERT INTO imaging_studies (id, path, modality, study_date, title, detail_json) VALUES (?, ?, ?, ?, ?, ?)",
        {study.id, study.path, study.modality, study.studyDate, study.displayTitle(), study.toJSONText()});
}

// Samples and daily values name their type by this same string, so each type is added next to the
// values that use it.
void addHealthType(FixtureLibrary& library, const std::string& type, const std::string& name,
                   const std::string& measurement, const std::string& unit) {
    library.db().run("INSERT INTO health_types (type, name, measurement, unit) VALUES (?, ?, ?, ?)",
                     {type, name, measurement, unit});
}

// One start serves as both ends, which makes the sample a reading at a moment. Source and unit are
// fixed, so this suits blood pressure and not other types.
void addHealthSample(FixtureLibrary& library, std::int64_t key, const std::string& type, const std::string& start,
                     double value) {
    library.db().run(
        "INSERT INTO health_samples (key, type, source, start_at, end_at, value_num, unit) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {key, type, "Omron Connect", start, start, value, "mmHg"});
}

// `at` is null when the log gives a day without a time. The source file is the same for each
// reading, so the row number tells them apart.
void addLogReading(FixtureLibrary& library, const std::string& date, Text at, const std::string& name, double value,
                   const std::string& unit, std::int64_t row) {
    library.db().run(
        "INSERT INTO manual_measurements (date, at, name, value, unit, source_file, row) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {date, at, name, value, unit, "Logs/Home readings.xlsx", row});
}

}  // namespace

void addVisitSummaryRecords(FixtureLibrary& library) {
    // Has to come first: events below are attached to d02, d06, d07, d14 and d20, which it adds.
    addClinicalRecords(library);
    // Takes a whole row, unlike the lambda of the same name above, so calls can also set a
    // document type or a summary.
    auto doc = [&](DocumentRow row) { library.add(row); };
    auto lab = [&](std::string docID, std::string name, std::string date, double value, Text unit, Text flag = {},
                   Text range = {}) {
        library.add(ObservationRow{.docID = std::move(docID), .name = std::move(name), .date = std::move(date),
                                   .valueNum = value, .unit = std::move(unit), .page = 1, .flag = std::move(flag),
                                   .refRange = std::move(range)});
    };
    auto event = [&](std::string docID, std::string date, std::string title, std::int64_t page) {
        library.add(EventRow{.docID = std::move(docID), .date = std::move(date), .title = std::move(title),
                             .pageStart = page, .pageEnd = page});
    };
    // The page is fixed at 2, and the kind is left to the caller because imaging, visits and
    // vaccinations are planned below.
    auto planned = [&](std::string docID, std::string date, std::string kind, std::string description) {
        library.add(DateRow{.docID = std::move(docID), .date = std::move(date), .kind = std::move(kind),
                            .description = std::move(description), .page = 2});
    };

    // A rheumatology visit: a medicine stopped, a supply, a suspected diagnosis with its onset.
    doc({.id = "d21", .path = "2024/2024-04-10 Rheumatology.pdf", .title = "Rheumatology", .date = "2024-04-10"});
    library.add(MedicationRow{.docID = "d21", .name = "Ibuprofen 400 mg", .dose = "400 mg", .status = "stopped", .page = 3});
    // A supply again, like the lancets of d03, but marked current in a recent document.
    library.add(MedicationRow{.docID = "d21", .name = "Glucose test strips", .status = "current", .page = 3});
    library.add(ConditionRow{.docID = "d21", .name = "Rheumatoid arthritis", .icd10 = "M06.9", .status = "suspected",
                             .date = "2021-09", .page = 3});
    // Pages 3 and 4 tell of one visit; the shorter title goes.
    event("d21", "2024-04-10", "Rheumatology follow-up visit", 3);
    event("d21", "2024-04-10", "Lab review", 4);
    // One visit named twice in one document, far apart: merged by its words.
    event("d02", "2023-11-02", "Follow-up endocrinology", 1);
    event("d02", "2023-11-02", "Endocrinology follow-up visit", 5);
    event("d20", "2024-06-10", "Allergology consultation", 1);
    // Not visits: an e-mail, another person's record, a prescription, and one outside the year.
    event("d07", "2024-04-02", "Reply about the results", 1);
    // Its date is within the year and its title reads like a visit, so the aboutOther text of d14
    // is what tells it apart.
    event("d14", "2024-02-02", "Cardiology follow-up of mother", 1);
    doc({.id = "d22", .path = "2024/2024-03-03 Prescription.pdf", .title = "Prescription", .date = "2024-03-03",
         .documentType = "prescription"});
    event("d22", "2024-03-03", "Prescription renewal", 1);
    // Two weeks too old for a year that ends on 15 June 2024, whereas the events of d02 from
    // November 2023 fall inside it.
    event("d06", "2023-06-01", "Orthopedic examination", 1);

    planned("d21", "2024-06-20", "imaging", "Knee MRI follow-up");
    // Known to the month alone, so it cannot be compared with a full date without care for the
    // missing day.
    planned("d21", "2024-08", "visit", "Rheumatology check");
    // Planned once, but already past on 15 June 2024, unlike the other three.
    planned("d21", "2024-05-02", "visit", "Blood tests before the visit");
    planned("d21", "2024-10-01", "vaccination", "Pneumococcal vaccine");

    // Two laboratory reports with one title.
    doc({.id = "d23", .path = "2024/2024-04-20 Lab.pdf", .title = "Lab results", .date = "2024-04-20"});
    // Flagged high because 6.2 is over the limit of 5.0. The earlier report d24 has 5.8 with
    // neither flag nor range, so the pair gives a trend from 5.8 to 6.2.
    lab("d23", "Total cholesterol", "2024-04-20", 6.2, "mmol/L", "high", "< 5.0");
    lab("d23", "Creatinine", "2024-04-20", 80, std::nullopt);
    // Has more decimals than a screen would usually show, and a range with a lower bound alone.
    lab("d23", "eGFR", "2024-04-20", 88.456, "mL/min/1.73m2", "normal", "> 60");
    doc({.id = "d24", .path = "2023/2023-10-10 Lab.pdf", .title = "Lab results", .date = "2023-10-10"});
    lab("d24", "Total cholesterol", "2023-10-10", 5.8, "mmol/L");
    lab("d24", "Creatinine", "2023-10-10", 85, std::nullopt);
    // Found in the older report only, so it has no newer value to be compared with; its flag comes
    // without a range.
    lab("d24", "Uric acid", "2023-10-10", 350, "µmol/L", "normal");

    // Imaging: an MRI with its report, an ultrasound known from a visit note, a CT without
    // documents, an X-ray whose report is gone, and one study too old to list.
    doc({.id = "d25", .path = "Imaging/MRI 2024-03-05/report.pdf", .title = "Knee MRI report", .date = "2024-03-05",
         .summary = "Dr. Novak reviewed the images. Partial tear of the medial meniscus. Small joint effusion. "
                    "No fracture."});
    // The finding about the ultrasound is one sentence among unrelated ones, so a summary has to
    // pick it out.
    doc({.id = "d26", .path = "2023/2023-12-01 Internal medicine.pdf", .title = "Internal medicine visit",
         .date = "2023-12-01",
         .summary = "Patient reports fatigue. Blood pressure well controlled. Abdominal ultrasound showed mild "
                    "hepatic steatosis. Continue current therapy."});
    // The id equals the folder's path, and the report d25 lies in that folder.
    addImagingStudy(library, ImagingStudy{.id = "Imaging/MRI 2024-03-05", .path = "Imaging/MRI 2024-03-05",
                                          .modality = "MR", .studyDate = "2024-03-05", .description = "MR knee left",
                                          .bodyPart = "KNEE", .reportDocumentIds = {"d25"}});
    addImagingStudy(library, ImagingStudy{.id = "Imaging/US 2023-12-01", .path = "Imaging/US 2023-12-01",
                                          .modality = "US", .studyDate = "2023-12-01", .description = "Abdomen",
                                          .relatedDocumentIds = std::vector<std::string>{"d26"}});
    addImagingStudy(library, ImagingStudy{.id = "Imaging/CT 2022-01-10", .path = "Imaging/CT 2022-01-10",
                                          .modality = "CT", .studyDate = "2022-01-10", .description = "CT chest"});
    // No document with the id gone is added, so a reader of this study must cope with a report it
    // cannot find.
    addImagingStudy(library, ImagingStudy{.id = "Imaging/RTG 2021-05-05", .path = "Imaging/RTG 2021-05-05",
                                          .modality = "DX", .studyDate = "2021-05-05", .description = "Chest X-ray",
                                          .reportDocumentIds = {"gone"}});
    addImagingStudy(library, ImagingStudy{.id = "Imaging/RTG 2019-01-01", .path = "Imaging/RTG 2019-01-01",
                                          .modality = "CR", .studyDate = "2019-01-01", .description = "Hand"});

    // Apple Health: blood pressure readings, a daily BMI and the profile.
    const std::string systolic = "HKQuantityTypeIdentifierBloodPressureSystolic";
    const std::string diastolic = "HKQuantityTypeIdentifierBloodPressureDiastolic";
    addHealthType(library, systolic, "Blood pressure systolic", "sample", "mmHg");
    addHealthType(library, diastolic, "Blood pressure diastolic", "sample", "mmHg");
    addHealthSample(library, 1, systolic, "2024-06-01T08:00:00+02:00", 128);
    // Nothing but the equal start time joins this value to the systolic one above, giving 128/82;
    // the older pair gives 135/88.
    addHealthSample(library, 2, diastolic, "2024-06-01T08:00:00+02:00", 82);
    addHealthSample(library, 3, systolic, "2024-05-01T08:00:00+02:00", 135);
    addHealthSample(library, 4, diastolic, "2024-05-01T08:00:00+02:00", 88);
    addHealthType(library, "HKQuantityTypeIdentifierBodyMassIndex", "BMI", "daily", "count");
    // The type is measured daily, so its value goes into health_daily under a date, not into
    // health_samples under a time.
    library.db().run("INSERT INTO health_daily (date, type, value, count, unit) VALUES (?, ?, ?, ?, ?)",
                     {"2024-06-02", "HKQuantityTypeIdentifierBodyMassIndex", 26.444, 1, "count"});
    library.profile("BiologicalSex", "Female");
    library.profile("BloodType", "ABNegative");

    // A measurement log of home readings.
    addLogReading(library, "2024-06-12", "2024-06-12T07:30:00", "Glucose (fasting)", 5.4, "mmol/L", 2);
    // No time of day here, so ordering by time has to fall back on the date.
    addLogReading(library, "2024-05-12", std::nullopt, "Glucose (fasting)", 5.9, "mmol/L", 3);
    addLogReading(library, "2024-06-10", "2024-06-10T07:00:00", "Weight", 81.5, "kg", 4);
}

}  // namespace zelt::test
