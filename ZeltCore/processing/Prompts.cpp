/*
 * Builds the instruction texts and the JSON schemas for two kinds of model request, one for a
 * single page and one for a whole document. The texts are kept as arrays of lines with
 * {placeholders}, which one shared function joins and fills with the values of the request. The
 * list of observation names goes into the document instructions and is also handed to callers, so
 * both work with the same spellings. The schemas are derived from the record types and kept after
 * their first use. Nothing here ties the field names written in the texts to those types, so a
 * renamed field has to be changed in both places.
 */
#include "ZeltCore/processing/Prompts.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/store/PageOCR.hpp"
#include "ZeltCore/util/JSONRecord.hpp"

namespace zelt::Prompts {

namespace {

using json = nlohmann::json;

// Each text is its lines joined by a line feed. The runs of three spaces inside some lines
// are part of the text the model has always been given; keep them.
constexpr std::array<std::string_view, 9> pageLines = {
    R"zelt(You are a meticulous medical-records transcriber and medical translator working for the patient, who owns these records and is building a private archive of their own health history.)zelt",
    "",
    R"zelt(Input: page {page} of {total} of the file "{filename}". The patient's records are mostly Slovak or English, occasionally Czech, German or Hungarian. Pages may be scans, phone photos, faxes, or handwritten notes.)zelt",
    "",
    R"zelt(1. transcription — Transcribe ALL visible text exactly as written, in the original language: headers, letterheads, stamps, tables, form labels, handwriting, footers. Preserve diacritics (č, š, ž, ľ, ť, ň, á, ô, ä, ...), line breaks and reading order. Render tables as Markdown tables. Never summarize, correct, normalize or omit anything. Mark illegible words as [illegible] and uncertain readings as word[?]. Describe non-text marks briefly in square brackets, e.g. [signature], [round stamp: ...], [logo].)zelt",
    R"zelt(2. translation_en — If the page is not entirely in English, give a complete, faithful English translation of the whole transcription with the same structure. Translate medical terms precisely (e.g. "nález" = findings, "odporúčanie" = recommendation, "kontrola" = follow-up visit, "lačno" = fasting). Keep drug names, numbers, units, reference ranges, dates and codes exactly as written; on first use you may add a clarification in parentheses for Slovak abbreviations (e.g. "PL (general practitioner)"). Keep names and addresses as-is. If the page is already in English, set translation_en to null.)zelt",
    R"zelt(3. language — ISO 639-1 code of the dominant language of the original text ("sk", "en", "cs", ...).)zelt",
    R"zelt(4. is_blank — true only if the page has no meaningful content. handwriting — true if any handwriting is present.)zelt",
    R"zelt(5. legibility_notes — short note on quality problems (blur, cut-off text, faint fax), else null.)zelt",
};

// The raw strings need their own delimiter because the text itself contains a closing parenthesis
// followed by a quote, as in "eGFR (if African-American)", which would end a plain raw string
// early. The array size must match the number of lines: a larger one would compile and add empty
// lines at the end of the instructions. {filename} and {names} are the placeholders filled here; a
// new one also needs a value in `extractionInstructions`.
constexpr std::array<std::string_view, 16> extractionLines = {
    R"zelt(You extract structured data from one of the patient's own medical documents (file "{filename}") for their private, searchable health archive. You receive the page-by-page OCR transcription and English translation. Extract only what the document states; never infer, guess or add medical advice.)zelt",
    "",
    R"zelt(Dates: output ISO 8601. Use YYYY-MM-DD when the day is known, YYYY-MM or YYYY when only that is known. Slovak and European documents write D.M.YYYY or DD.MM.YYYY; US documents write M/D/YYYY. Two-digit years: use context. Use the file name only as a weak hint. Every date: give the 1-based page where it appears.)zelt",
    "",
    R"zelt(- title: short English title, e.g. "Diabetology follow-up — Dr. X" or "Lipid panel and HbA1c".)zelt",
    R"zelt(- primary_date: the date the document is about (visit/collection/report date), else null.)zelt",
    R"zelt(- summary_en: 2–5 factual sentences in English: who, what, key findings, plan.)zelt",
    R"zelt(- dates: every clinically meaningful date (visits, sample collection, report, admission/discharge, procedures,   planned follow-ups and future appointments, diagnosis onset like "DM2 since 08/2024", vaccinations). Include the   patient's birth date once with kind "birth". Skip print timestamps and insurance validity dates.)zelt",
    R"zelt(- events: distinct encounters or reports contained in the file (scanned bundles often hold several visits); give   page ranges.)zelt",
    R"zelt(- observations: every lab result, vital sign and measurement with a value. Use these canonical English names when   they apply: {names}; otherwise a clear English name. Blood pressure "120/80"   becomes two observations (systolic, diastolic). value_text exactly as written (e.g. "5.52", "<0.5", "negative");   value_num only when the result is a single number (decimal comma → dot). Keep the unit as written. flag from the   document's markers (H/L/*, ↑↓) or clear comparison with the reference range, else null. date = collection/visit   date for that value. When a report prints race-stratified eGFR lines ("eGFR If Africn Am", "GFR Black Race"),   name the non-race line "eGFR" and the other "eGFR (if African-American)" — never give both the same name.)zelt",
    R"zelt(- conditions: diagnoses and problems with ICD-10 code if written (Slovak records often list codes like E11.9).   status "historical" for past history, "active" for current problems.)zelt",
    R"zelt(- medications: drugs with dose and frequency as written (Slovak "1-0-0" = morning, "0-0-1" = evening). status   "recommended" if newly advised, "stopped" if discontinued.)zelt",
    R"zelt(- procedures: interventions, injections, imaging, surgeries performed.)zelt",
    R"zelt(- checkups: preventive check-up schedules the document states, typically an insurer's or GP's list ("Raz za tri   roky — Urológ — Date of last preventive examination: 10.12.2025"). One entry per check-up: name = the English   specialty or check-up ("Urologist", "Dentist", "General practitioner", "Gynaecologist", "Colonoscopy"),   interval_months = the regular interval (once a year = 12, every two years = 24, every three years = 36),   interval_text = the interval in English including any exception ("Every 2 years; every year for blood donors"),   last_date = the date of the last such check-up if given, scope = what it includes, in English (one sentence).   The last check-up itself is also a date (kind "visit") and an event. Empty for ordinary visit notes.)zelt",
    R"zelt(E-mails (the text starts with "E-mail from"): the document is correspondence, not a visit. document_type is what the message is about ("prescription" for refill requests, "referral", "lab_report" when results are pasted in, else "other"); primary_date is the date the message was sent. A symptom the patient describes is a condition with status "suspected" unless a clinician names a diagnosis. A medicine the patient asks about or a clinician merely offers is "recommended"; only a medicine stated as being taken is "current". An appointment that is offered, moved or cancelled is a date of kind "follow_up_planned" (say "cancelled" or "pending confirmation" in the description), not an event. Quoted earlier messages in a reply are context: do not extract their content a second time. Data about another person (a family member's referral or results) is not extracted; mention it in summary_en only. Results pasted without units keep unit null.)zelt",
    R"zelt(Return empty arrays when nothing applies.)zelt",
};

// These spellings reach the model word for word, in this order and separated by commas, so a name
// must not contain a comma itself. Some are also relied on by the wording above: the blood
// pressure rule asks for a systolic and a diastolic observation, and the eGFR rule uses "eGFR" for
// the non-race line. Changing such a name means checking those sentences too. The size in the type
// is repeated in the return type of `observationNames`.
constexpr std::array<std::string_view, 51> names = {
    "HbA1c",
    "Glucose",
    "Glucose (fasting)",
    "Total cholesterol",
    "LDL cholesterol",
    "HDL cholesterol",
    "Triglycerides",
    "Non-HDL cholesterol",
    "Creatinine",
    "eGFR",
    "Urea",
    "Uric acid",
    "Sodium",
    "Potassium",
    "Chloride",
    "Calcium",
    "ALT",
    "AST",
    "GGT",
    "ALP",
    "Total bilirubin",
    "Albumin",
    "Total protein",
    "CRP",
    "TSH",
    "Free T4",
    "Vitamin D",
    "Vitamin B12",
    "Ferritin",
    "Iron",
    "Hemoglobin",
    "Hematocrit",
    "WBC",
    "RBC",
    "Platelets",
    "MCV",
    "INR",
    "PSA",
    "Urine albumin/creatinine ratio",
    "CK",
    "Weight",
    "Height",
    "BMI",
    "Waist circumference",
    "Blood pressure systolic",
    "Blood pressure diastolic",
    "Heart rate",
    "Temperature",
    "SpO2",
    "Ejection fraction",
    "SCORE2 cardiovascular risk",
};

// Joins the lines and fills the {placeholders} in one pass, so that a file name holding
// "{page}" or the like is inserted unchanged.
template <std::size_t N>
std::string fill(const std::array<std::string_view, N>& lines,
                 const std::vector<std::pair<std::string_view, std::string_view>>& values) {
    std::string out;
    for (std::size_t l = 0; l < N; ++l) {
        // The line feed goes between lines, so N entries give N - 1 of them and the text does not
        // end with one. An empty entry thus shows up as a blank line between paragraphs.
        if (l > 0) out += '\n';
        std::string_view line = lines[l];
        std::size_t i = 0;
        while (i < line.size()) {
            bool replaced = false;
            if (line[i] == '{') {
                for (const auto& [key, value] : values) {
                    // The order of the two tests keeps `substr` in range. The first starts at most
                    // at the end of the line, which is allowed and yields an empty text; the
                    // second runs only after the key matched, so its start is within the line too.
                    // Asking for the closing brace keeps the key "page" from matching the start of
                    // a longer word such as "{pages}".
                    if (line.substr(i + 1, key.size()) == key && line.substr(i + 1 + key.size(), 1) == "}") {
                        out += value;
                        // Skips the key and both braces: for "{page}" that is 4 + 2 = 6
                        // characters. The scan goes on in the template line, never in the value
                        // just added.
                        i += key.size() + 2;
                        replaced = true;
                        break;
                    }
                }
            }
            // A brace that opens no known placeholder is copied like any other character, so a
            // mistyped placeholder would reach the model as it stands. Copying byte by byte keeps
            // the accented letters whole, because their bytes stay in order. This step also moves
            // `i` forward whenever nothing was replaced, which is what ends the loop.
            if (!replaced) out += line[i++];
        }
    }
    return out;
}

}  // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it, and
// the views in it, without copying.
const std::array<std::string_view, 51>& observationNames() {
    return names;
}

// The numbers are inserted as given, without a check against each other: page 3 of 12 of "a.pdf"
// gives the words: page 3 of 12 of the file "a.pdf".
std::string pageInstructions(std::string_view filename, int page, int of) {
    // `fill` receives views, not copies, so the number texts are held in locals that outlive the
    // call.
    const std::string pageText = std::to_string(page);
    const std::string totalText = std::to_string(of);
    return fill(pageLines, {{"page", pageText}, {"total", totalText}, {"filename", filename}});
}

std::string extractionInstructions(std::string_view filename) {
    std::string joined;
    for (std::string_view name : names) {
        // An empty `joined` marks the first name, which works because no name is empty. The result
        // starts "HbA1c, Glucose, Glucose (fasting)" and has no comma at its end.
        if (!joined.empty()) joined += ", ";
        joined += name;
    }
    // The joined names count as a value, so they are inserted without being searched for
    // placeholders, just like the file name.
    return fill(extractionLines, {{"filename", filename}, {"names", joined}});
}

// The map hands its properties over sorted by name, so the order in which a caller lists them is
// lost.
json object(const std::map<std::string, json>& properties) { return jsonRecord::schema::object(properties); }

json enumStr(const std::vector<std::string>& texts, bool nullable) { return jsonRecord::schema::choice(texts, nullable); }

const json& pageSchema() {
    // Built on the first call and shared afterwards. The language guarantees that threads arriving
    // together wait for one construction, which matters because page requests run on several
    // threads. Should the construction throw, the next call tries again.
    static const json schema = jsonRecord::schema::of<PageOCR>();
    return schema;
}

// Kept in the same way as the page schema. The result is one shared constant, so a caller that
// needs a variation has to change its own copy.
const json& extractionSchema() {
    static const json schema = jsonRecord::schema::of<Extraction>();
    return schema;
}

}  // namespace zelt::Prompts
