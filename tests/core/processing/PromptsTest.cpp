/*
 * Pins down what Prompts produces for two model calls: transcribing one page, and extracting
 * structured data from a whole document. The golden tests compare complete instruction texts and
 * complete JSON schemas, so an intended change of wording or schema has to be made in Prompts and
 * repeated here. The smaller tests cover what one golden sample can't show: awkward file names,
 * the position of the observation list, the order of required keys, nullable enums, and the
 * identity of the schema objects across threads. The tests share only the two constant golden
 * texts and have no fixture, so none of them depends on what another one leaves behind.
 */
#include "ZeltCore/processing/Prompts.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <thread>
#include <vector>

namespace zelt {
namespace {

using json = nlohmann::json;

// The texts the model has always been given, character for character (dashes, arrows,
// accented letters and the runs of three spaces included).
const char* const goldenPageInstructions = R"golden(You are a meticulous medical-records transcriber and medical translator working for the patient, who owns these records and is building a private archive of their own health history.

Input: page 3 of 12 of the file "scan 2024.pdf". The patient's records are mostly Slovak or English, occasionally Czech, German or Hungarian. Pages may be scans, phone photos, faxes, or handwritten notes.

1. transcription — Transcribe ALL visible text exactly as written, in the original language: headers, letterheads, stamps, tables, form labels, handwriting, footers. Preserve diacritics (č, š, ž, ľ, ť, ň, á, ô, ä, ...), line breaks and reading order. Render tables as Markdown tables. Never summarize, correct, normalize or omit anything. Mark illegible words as [illegible] and uncertain readings as word[?]. Describe non-text marks briefly in square brackets, e.g. [signature], [round stamp: ...], [logo].
2. translation_en — If the page is not entirely in English, give a complete, faithful English translation of the whole transcription with the same structure. Translate medical terms precisely (e.g. "nález" = findings, "odporúčanie" = recommendation, "kontrola" = follow-up visit, "lačno" = fasting). Keep drug names, numbers, units, reference ranges, dates and codes exactly as written; on first use you may add a clarification in parentheses for Slovak abbreviations (e.g. "PL (general practitioner)"). Keep names and addresses as-is. If the page is already in English, set translation_en to null.
3. language — ISO 639-1 code of the dominant language of the original text ("sk", "en", "cs", ...).
4. is_blank — true only if the page has no meaningful content. handwriting — true if any handwriting is present.
5. legibility_notes — short note on quality problems (blur, cut-off text, faint fax), else null.)golden";

// The custom delimiter is needed because the text itself contains a closing parenthesis followed
// by a quotation mark, as in "eGFR (if African-American)", which would end a plain raw string
// early. The closing delimiter follows the last full stop directly, so the expected text has no
// trailing newline. Several quoted words here are also enum values in the extraction schema, for
// example "suspected" for conditions, "recommended" for medications and "follow_up_planned" for
// dates. Renaming one means changing both the text and the schema, or the model is told to return
// a value its schema forbids.
const char* const goldenExtractionInstructions = R"golden(You extract structured data from one of the patient's own medical documents (file "scan 2024.pdf") for their private, searchable health archive. You receive the page-by-page OCR transcription and English translation. Extract only what the document states; never infer, guess or add medical advice.

Dates: output ISO 8601. Use YYYY-MM-DD when the day is known, YYYY-MM or YYYY when only that is known. Slovak and European documents write D.M.YYYY or DD.MM.YYYY; US documents write M/D/YYYY. Two-digit years: use context. Use the file name only as a weak hint. Every date: give the 1-based page where it appears.

- title: short English title, e.g. "Diabetology follow-up — Dr. X" or "Lipid panel and HbA1c".
- primary_date: the date the document is about (visit/collection/report date), else null.
- summary_en: 2–5 factual sentences in English: who, what, key findings, plan.
- dates: every clinically meaningful date (visits, sample collection, report, admission/discharge, procedures,   planned follow-ups and future appointments, diagnosis onset like "DM2 since 08/2024", vaccinations). Include the   patient's birth date once with kind "birth". Skip print timestamps and insurance validity dates.
- events: distinct encounters or reports contained in the file (scanned bundles often hold several visits); give   page ranges.
- observations: every lab result, vital sign and measurement with a value. Use these canonical English names when   they apply: HbA1c, Glucose, Glucose (fasting), Total cholesterol, LDL cholesterol, HDL cholesterol, Triglycerides, Non-HDL cholesterol, Creatinine, eGFR, Urea, Uric acid, Sodium, Potassium, Chloride, Calcium, ALT, AST, GGT, ALP, Total bilirubin, Albumin, Total protein, CRP, TSH, Free T4, Vitamin D, Vitamin B12, Ferritin, Iron, Hemoglobin, Hematocrit, WBC, RBC, Platelets, MCV, INR, PSA, Urine albumin/creatinine ratio, CK, Weight, Height, BMI, Waist circumference, Blood pressure systolic, Blood pressure diastolic, Heart rate, Temperature, SpO2, Ejection fraction, SCORE2 cardiovascular risk; otherwise a clear English name. Blood pressure "120/80"   becomes two observations (systolic, diastolic). value_text exactly as written (e.g. "5.52", "<0.5", "negative");   value_num only when the result is a single number (decimal comma → dot). Keep the unit as written. flag from the   document's markers (H/L/*, ↑↓) or clear comparison with the reference range, else null. date = collection/visit   date for that value. When a report prints race-stratified eGFR lines ("eGFR If Africn Am", "GFR Black Race"),   name the non-race line "eGFR" and the other "eGFR (if African-American)" — never give both the same name.
- conditions: diagnoses and problems with ICD-10 code if written (Slovak records often list codes like E11.9).   status "historical" for past history, "active" for current problems.
- medications: drugs with dose and frequency as written (Slovak "1-0-0" = morning, "0-0-1" = evening). status   "recommended" if newly advised, "stopped" if discontinued.
- procedures: interventions, injections, imaging, surgeries performed.
- checkups: preventive check-up schedules the document states, typically an insurer's or GP's list ("Raz za tri   roky — Urológ — Date of last preventive examination: 10.12.2025"). One entry per check-up: name = the English   specialty or check-up ("Urologist", "Dentist", "General practitioner", "Gynaecologist", "Colonoscopy"),   interval_months = the regular interval (once a year = 12, every two years = 24, every three years = 36),   interval_text = the interval in English including any exception ("Every 2 years; every year for blood donors"),   last_date = the date of the last such check-up if given, scope = what it includes, in English (one sentence).   The last check-up itself is also a date (kind "visit") and an event. Empty for ordinary visit notes.
E-mails (the text starts with "E-mail from"): the document is correspondence, not a visit. document_type is what the message is about ("prescription" for refill requests, "referral", "lab_report" when results are pasted in, else "other"); primary_date is the date the message was sent. A symptom the patient describes is a condition with status "suspected" unless a clinician names a diagnosis. A medicine the patient asks about or a clinician merely offers is "recommended"; only a medicine stated as being taken is "current". An appointment that is offered, moved or cancelled is a date of kind "follow_up_planned" (say "cancelled" or "pending confirmation" in the description), not an event. Quoted earlier messages in a reply are context: do not extract their content a second time. Data about another person (a family member's referral or results) is not extracted; mention it in summary_en only. Results pasted without units keep unit null.
Return empty arrays when nothing applies.)golden";

// The arguments are file name, page number, page count. Using 3 and 12 makes a swap visible: the
// text would read "page 12 of 3" instead of "page 3 of 12".
TEST(PromptsTest, PageInstructionsMatchTheGoldenText) {
    EXPECT_EQ(Prompts::pageInstructions("scan 2024.pdf", 3, 12), goldenPageInstructions);
}

// The golden text spells out the full list of canonical observation names, so adding, renaming or
// reordering one of them makes this comparison fail until the text above is updated too.
TEST(PromptsTest, ExtractionInstructionsMatchTheGoldenText) {
    EXPECT_EQ(Prompts::extractionInstructions("scan 2024.pdf"), goldenExtractionInstructions);
}

TEST(PromptsTest, FileNamesAreInsertedUnchanged) {
    // Quotation marks, line breaks and placeholder-like text in a name stay as they are.
    const std::string name = "N\u00e1lez \"A\"\n{page} {total} {names}.pdf";
    // The name contains {page} and {total} while the real values are 1 and 2. If the name were
    // inserted first and the numbers substituted over the whole text afterwards, the name would
    // come out with "1 2" in it and the search below would find nothing.
    const std::string page = Prompts::pageInstructions(name, 1, 2);
    // The search string includes the quotation marks around the name and the start of the next
    // sentence, so a name that was escaped, trimmed or cut at its line break can't match.
    EXPECT_NE(page.find("Input: page 1 of 2 of the file \"" + name + "\". The patient's"), std::string::npos);
    EXPECT_FALSE(page.ends_with("\n"));

    // This text has a long list of observation names inserted as well as the file name, so {names}
    // is the risky part of the name here: expanding it would put the whole list inside the file
    // name.
    const std::string extraction = Prompts::extractionInstructions(name);
    EXPECT_NE(extraction.find("(file \"" + name + "\") for their"), std::string::npos);
    // The first {names} in the result has to be the one belonging to the file name. With á stored
    // as two UTF-8 bytes it starts 26 bytes into the name, so the expected position is the start
    // of the name plus 26. An earlier occurrence would move the left side forward and fail the
    // check.
    EXPECT_EQ(extraction.find("{names}"), extraction.find(name) + name.find("{names}"));
    EXPECT_FALSE(extraction.ends_with("\n"));
}

TEST(PromptsTest, ExtractionInstructionsListEveryObservationNameOnce) {
    std::string joined;
    // Builds the list the way the prompt shows it, with a separator before each name but the
    // first: "HbA1c", then "HbA1c, Glucose". The parentheses around the conditional are required,
    // because + binds more tightly than ?: does.
    for (std::string_view name : Prompts::observationNames()) joined += (joined.empty() ? "" : ", ") + std::string(name);
    // Order matters as well as content, since the names are joined in the order they are returned.
    // These two checks fix both ends of the list, and the golden text fixes what lies between.
    EXPECT_EQ(Prompts::observationNames().front(), "HbA1c");
    EXPECT_EQ(Prompts::observationNames().back(), "SCORE2 cardiovascular risk");

    const std::string text = Prompts::extractionInstructions("a.pdf");
    // The anchor text on both sides proves that the list is complete: an extra name at the front
    // or the back would separate it from "apply: " or from "; otherwise". The three spaces after
    // "when" belong to the prompt.
    const std::string expected = "when   they apply: " + joined + "; otherwise a clear English name.";
    const auto at = text.find(expected);
    // Stops the test here on failure, because the position is used in arithmetic below and npos
    // plus a length would wrap around to a meaningless small number.
    ASSERT_NE(at, std::string::npos);
    const auto first = text.find(joined);
    // The first copy of the list must be the one inside the sentence just found, 19 characters
    // after its start, so no copy comes earlier in the text.
    EXPECT_EQ(first, at + std::string("when   they apply: ").size());
    // Searching from one character past the first match finds any later copy. The joined list is
    // counted rather than single names, because those do recur: "HbA1c" is also in the example
    // title, and "Glucose" is the beginning of "Glucose (fasting)".
    EXPECT_EQ(text.find(joined, first + 1), std::string::npos);
}

// The keys are passed in an order that is not the expected one, so returning them as given would
// fail. The four names are chosen for the cases where sorting rules differ: upper case,
// underscore, and one name that is a prefix of another.
TEST(PromptsTest, ObjectRequiresEveryPropertySortedByCodePoint) {
    const json schema = Prompts::object({{"page_end", {{"type", "string"}}},
                                         {"page", {{"type", "string"}}},
                                         {"_id", {{"type", "string"}}},
                                         {"Zed", {{"type", "string"}}}});
    EXPECT_EQ(schema["type"], "object");
    // JSON arrays compare element by element, so this checks order too. By code point Z (0x5A)
    // comes before _ (0x5F), which comes before p (0x70), and "page" precedes "page_end" because a
    // prefix sorts first. A case-insensitive or locale-aware sort could give another order.
    EXPECT_EQ(schema["required"], json::array({"Zed", "_id", "page", "page_end"}));
    EXPECT_EQ(schema["additionalProperties"], false);
    EXPECT_EQ(schema["properties"].size(), 4u);
    // The four keys are type, properties, required and additionalProperties, so nothing else may
    // be added to the schema. Reading through the const object above cannot insert keys, which
    // keeps this count meaningful.
    EXPECT_EQ(schema.size(), 4u);
}

TEST(PromptsTest, EnumStr) {
    // A nullable enum needs null in two places, since JSON Schema applies "type" and "enum"
    // independently: without null in the list, a null value would pass the type check and still be
    // rejected. It is the JSON null, placed last, and not the string "null".
    EXPECT_EQ(Prompts::enumStr({"a", "b"}, true), json::parse(R"({"type": ["string", "null"], "enum": ["a", "b", null]})"));
    // Enum values keep the order of the caller, "b" before "a", unlike the required keys that
    // object() sorts.
    EXPECT_EQ(Prompts::enumStr({"b", "a"}, false), json::parse(R"({"type": "string", "enum": ["b", "a"]})"));
}

TEST(PromptsTest, PageSchemaMatchesTheGoldenSchema) {
    // The properties may be listed in any order here, because json compares objects by key, but
    // the required array must be in sorted order. A field that may be absent on a page, such as
    // translation_en for an English one, is still required and takes null instead of being left
    // out.
    const json golden = json::parse(R"({
      "type": "object",
      "additionalProperties": false,
      "required": ["handwriting", "is_blank", "language", "legibility_notes", "transcription", "translation_en"],
      "properties": {
        "language": {"type": "string"},
        "transcription": {"type": "string"},
        "translation_en": {"type": ["string", "null"]},
        "is_blank": {"type": "boolean"},
        "handwriting": {"type": "boolean"},
        "legibility_notes": {"type": ["string", "null"]}
      }
    })");
    // On a mismatch the actual schema is printed with an indent of two, ready to be compared with
    // the golden one above.
    EXPECT_EQ(Prompts::pageSchema(), golden) << Prompts::pageSchema().dump(2);
    EXPECT_EQ(Prompts::pageSchemaName, "page_transcription");
}

TEST(PromptsTest, ExtractionSchemaMatchesTheGoldenSchema) {
    // Array fields are required and not nullable, which agrees with the instruction to return
    // empty arrays when nothing applies. In observations, value_text is a plain string while
    // value_num accepts null: a result written "<0.5" keeps its text and has no single number. An
    // entry in dates must have a date, whereas the date of an event, observation, condition,
    // medication or procedure may be null. Of the enums, only flag accepts null, so it lists null
    // among its values. Each required list is sorted, which is why page_end stands before
    // page_start.
    const json golden = json::parse(R"({
      "type": "object",
      "additionalProperties": false,
      "required": ["checkups", "conditions", "dates", "document_type", "events", "facility_name", "language",
                   "medications", "observations", "primary_date", "procedures", "provider_name", "specialty",
                   "summary_en", "title"],
      "properties": {
        "title": {"type": "string"},
        "document_type": {"type": "string", "enum": ["visit_note", "lab_report", "imaging_report",
          "discharge_summary", "hospital_record", "referral", "prescription", "ecg", "dental", "vaccination",
          "certificate", "questionnaire", "insurance_admin", "assessment", "other"]},
        "specialty": {"type": ["string", "null"]},
        "provider_name": {"type": ["string", "null"]},
        "facility_name": {"type": ["string", "null"]},
        "primary_date": {"type": ["string", "null"]},
        "language": {"type": "string"},
        "summary_en": {"type": "string"},
        "dates": {"type": "array", "items": {
          "type": "object", "additionalProperties": false,
          "required": ["date", "description", "kind", "page"],
          "properties": {
            "date": {"type": "string"},
            "kind": {"type": "string", "enum": ["visit", "report", "collection", "result", "admission", "discharge",
              "procedure", "imaging", "follow_up_planned", "diagnosis", "prescription", "vaccination", "referral",
              "birth", "other"]},
            "description": {"type": "string"},
            "page": {"type": ["integer", "null"]}}}},
        "events": {"type": "array", "items": {
          "type": "object", "additionalProperties": false,
          "required": ["date", "page_end", "page_start", "summary", "title"],
          "properties": {
            "date": {"type": ["string", "null"]},
            "title": {"type": "string"},
            "summary": {"type": "string"},
            "page_start": {"type": ["integer", "null"]},
            "page_end": {"type": ["integer", "null"]}}}},
        "observations": {"type": "array", "items": {
          "type": "object", "additionalProperties": false,
          "required": ["category", "date", "flag", "name", "name_original", "page", "ref_range", "unit",
                       "value_num", "value_text"],
          "properties": {
            "date": {"type": ["string", "null"]},
            "page": {"type": ["integer", "null"]},
            "category": {"type": "string", "enum": ["lab", "vital", "measurement", "score"]},
            "name": {"type": "string"},
            "name_original": {"type": ["string", "null"]},
            "value_text": {"type": "string"},
            "value_num": {"type": ["number", "null"]},
            "unit": {"type": ["string", "null"]},
            "ref_range": {"type": ["string", "null"]},
            "flag": {"type": ["string", "null"], "enum": ["high", "low", "normal", "abnormal", null]}}}},
        "conditions": {"type": "array", "items": {
          "type": "object", "additionalProperties": false,
          "required": ["date", "icd10", "name", "name_original", "page", "status"],
          "properties": {
            "name": {"type": "string"},
            "name_original": {"type": ["string", "null"]},
            "icd10": {"type": ["string", "null"]},
            "status": {"type": "string", "enum": ["active", "historical", "resolved", "suspected", "unknown"]},
            "date": {"type": ["string", "null"]},
            "page": {"type": ["integer", "null"]}}}},
        "medications": {"type": "array", "items": {
          "type": "object", "additionalProperties": false,
          "required": ["date", "dose", "frequency", "name", "page", "route", "status"],
          "properties": {
            "name": {"type": "string"},
            "dose": {"type": ["string", "null"]},
            "frequency": {"type": ["string", "null"]},
            "route": {"type": ["string", "null"]},
            "status": {"type": "string", "enum": ["current", "started", "stopped", "changed", "historical",
              "recommended", "unknown"]},
            "date": {"type": ["string", "null"]},
            "page": {"type": ["integer", "null"]}}}},
        "procedures": {"type": "array", "items": {
          "type": "object", "additionalProperties": false,
          "required": ["date", "name", "page"],
          "properties": {
            "name": {"type": "string"},
            "date": {"type": ["string", "null"]},
            "page": {"type": ["integer", "null"]}}}},
        "checkups": {"type": "array", "items": {
          "type": "object", "additionalProperties": false,
          "required": ["interval_months", "interval_text", "last_date", "name", "name_original", "page", "scope"],
          "properties": {
            "name": {"type": "string"},
            "name_original": {"type": ["string", "null"]},
            "interval_months": {"type": ["integer", "null"]},
            "interval_text": {"type": ["string", "null"]},
            "last_date": {"type": ["string", "null"]},
            "scope": {"type": ["string", "null"]},
            "page": {"type": ["integer", "null"]}}}}
      }
    })");
    EXPECT_EQ(Prompts::extractionSchema(), golden) << Prompts::extractionSchema().dump(2);
    EXPECT_EQ(Prompts::extractionSchemaName, "medical_document");
}

// Compares addresses, not contents: a schema rebuilt for each call could be equal in value and
// still be a different object. Callers can therefore hold on to the returned reference instead of
// copying the schema.
TEST(PromptsTest, SchemasAreBuiltOnceUnderConcurrentFirstUse) {
    // The vector has its full size before any thread starts, and each thread writes only its own
    // element. No element moves and no two threads touch the same one, so no lock is needed. The
    // lambda takes i by value because the loop changes it while threads are running.
    std::vector<const json*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = i % 2 ? &Prompts::pageSchema() : &Prompts::extractionSchema(); });
    // Joining makes the writes of the threads visible to the checks below. It must also happen
    // before the vector is destroyed, as destroying a joinable std::thread terminates the program.
    for (auto& thread : threads) thread.join();
    // Slots 0 and 1 serve as references, for the extraction schema and the page schema, so the
    // loop starts at 2. Slot 5, for example, is compared with slot 1, since odd slots hold the
    // page schema.
    for (std::size_t i = 2; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i % 2]);
}

}  // namespace
}  // namespace zelt
