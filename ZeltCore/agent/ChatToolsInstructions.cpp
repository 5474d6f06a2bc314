/*
 * Builds the instruction text that tells the chat model its role, how to look things up and
 * answer, how the database is laid out and what it holds at the moment. Four queries run first;
 * their rows are then formatted and set between fixed passages in one list of lines, which is
 * joined with newlines at the end. Of the fixed passages, only one line depends on whether the
 * conversation is typed or spoken. A failed read ends the build with BriefingFailed, so a caller
 * gets the complete text or none. Each call runs the queries again.
 */
#include "ZeltCore/agent/ChatTools.hpp"

#include <nlohmann/json.hpp>

#include "ZeltCore/agent/BriefingFailed.hpp"
#include "ZeltCore/store/Database.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/util/ISO.hpp"
#include "ZeltCore/util/Strings.hpp"

namespace zelt {

namespace {

// Each entry becomes one line of the text, and the empty first entry makes the blank line above
// the heading. Neighbouring string literals without a comma between them are glued into one entry,
// so a lost comma silently merges two rules into one line, and an extra one breaks a rule in two.
const char* const workingRules[] = {
    "",
    "How to work:",
    "- Look things up with the tools before answering; never answer health facts from memory or guess. Prefer "
    "sql_query for numbers, dates, trends and lists; search_records for free-text topics (search English AND Slovak "
    "terms); read_pages to verify an important value or to quote a document.",
    "- Records were machine-OCR'd, translated and extracted, so the same result can appear in several documents "
    "(deduplicate by date+value) and occasional values may be wrong. When something matters, check the page text.",
    "- Dates are ISO strings and may be partial (2014, 2014-10). Compare them as strings.",
    "- For trends use observations.value_norm/unit_norm (US mg/dL and Slovak mmol/L converted to one unit) and "
    "mention the original units when helpful.",
    "",
    "How to answer:",
    "- Be concise and specific: dates, values with units, who said it. Use short paragraphs and \"- \" bullet lists; "
    "do NOT use Markdown tables or headings. Bold key values sparingly.",
    "- Cite every fact with a link in exactly this format: [short label](zelt://doc/<doc_id>?page=<n>) — e.g. [visit "
    "note, 12 March 2024](zelt://doc/0123456789abcdef?page=1). The app turns these into links that open the document "
    "at that page.",
    "- If the records don't contain the answer, say so plainly and say what you searched.",
    "- You are not the user's doctor: summarise and explain what the documents say (you may explain medical terms), "
    "but don't diagnose or recommend treatment changes; suggest questions to ask a clinician instead.",
    "- Reply in the user's language (English by default).",
    "- When a trend or comparison over time would help, call make_chart (it draws documents and Apple Health in "
    "consistent colours under your answer) and still state the key numbers in words.",
};

// Used for typed conversations only. It asks for one closing line in a fixed shape, such as
// "Follow-ups: What was my last result? | When is the next visit?", with the bar as separator, so
// a change to the prefix or the bar changes the format the model replies in.
const char* const typedLine =
    "- After your answer, add one final line that starts with \"Follow-ups:\" followed by up to three short "
    "follow-up questions the user might want to ask next, separated by \" | \". Write them from the user's point of "
    "view.";

// Takes the place of typedLine in a spoken conversation. It comes after the shared rules, which
// ask for links and bold text, and so tells the model not to read those out and to name the source
// in words instead.
const char* const voiceLine =
    "- You are SPEAKING with the user. Keep answers short and conversational (two to four sentences unless asked for "
    "more), say numbers with units and dates naturally, and do not read out links, ids or Markdown. Name the source "
    "in words (\"in the visit note from 12 March 2024\"). Say briefly what you are looking up before a tool call that "
    "may take a moment. If a question is unclear over audio, ask a short clarifying question.";

// The model writes its SQL from these lines, so table names, column names and listed values have
// to follow the schema: a column renamed only in the database leads to queries that fail. The last
// entry is the heading of the health type list, which is added directly after this table, so new
// entries belong above it.
const char* const databaseDescription[] = {
    "",
    "Database (SQLite, read-only):",
    "documents(id, path, filename, file_type, page_count, status, about_other, language, title, document_type, "
    "specialty, provider, facility, doc_date, doc_date_source, summary_en, tags, notes, duplicate_of)   -- status "
    "'ignored' (user excluded it, e.g. a blank form) and 'duplicate' (another version of duplicate_of) have no "
    "pages/labs on purpose; leave them out",
    "pages(doc_id, page, language, text_original, text_en)   -- text_en NULL when original is English",
    "dates(doc_id, page, date, kind, description)   -- kind: visit, report, collection, result, admission, "
    "discharge, procedure, imaging, follow_up_planned, diagnosis, prescription, vaccination, referral, birth, other",
    "events(doc_id, date, title, summary, page_start, page_end)   -- encounters within a file",
    "observations(doc_id, page, date, category, name, name_original, value_num, value_text, unit, value_norm, "
    "unit_norm, ref_range, flag)   -- category: lab|vital|measurement|score; flag: high|low|normal|abnormal|NULL",
    "conditions(doc_id, page, date, name, name_original, icd10, status)   -- "
    "active|historical|resolved|suspected|unknown",
    "medications(doc_id, page, date, name, dose, frequency, route, status)   -- "
    "current|started|stopped|changed|historical|recommended|unknown",
    "procedures(doc_id, page, date, name)",
    "checkups(doc_id, page, name, name_original, interval_months, interval_text, last_date, scope)   -- preventive "
    "check-up schedules a document states (insurer notices); next due = last_date + interval_months, and the "
    "timeline view has it as kind 'checkup_due' (newest notice per check-up)",
    "imaging_studies(id, path, modality, study_date, title, description, body_part, institution, series_count, "
    "image_count)",
    "Views: labs (observations joined with document path/title), timeline(date, kind, title, summary, doc_id, page, "
    "path)",
    "",
    "Apple Health (imported from the iPhone export; continuous data from the Watch/iPhone and connected apps):",
    "health_daily(date, type, value, min, max, count, unit)   -- one row per day and type; value = daily TOTAL for "
    "cumulative types (steps, energy, exercise minutes, sleep hours, stand hours), else the daily AVERAGE",
    "health_daily_named(date, name, value, min, max, count, unit, type)   -- same with friendly names",
    "health_samples(type, source, start_at, end_at, value_num, value_text, unit, metadata)   -- individual readings "
    "for clinically relevant types (blood pressure, weight, glucose, HRV, SpO2, resting HR, sleep stages, heart "
    "events)",
    "health_workouts(activity, start_at, end_at, duration_min, distance_km, energy_kcal, avg_hr, max_hr, source)",
    "health_ecg(recorded_at, classification, symptoms, device)   health_profile(key, value)",
    "measurements(date, name, value, unit, source, detail, doc_id, page, flag, value_text, ref_range, at, metadata)   "
    "-- documents AND Apple Health together with shared names/units (source: document | apple_health | "
    "apple_health_daily | manual_log = a spreadsheet log the user keeps, table manual_measurements). Use it to "
    "compare clinic readings with home/Watch readings (Weight, Blood pressure systolic/diastolic, Glucose, Resting "
    "heart rate…). `at` = full local timestamp of an Apple Health sample; `metadata` = HealthKit JSON "
    "(HKBloodGlucoseMealTime 1 = before meal, 2 = after meal).",
    "For long ranges aggregate in SQL, e.g. SELECT strftime('%Y-%m', date) m, AVG(value) FROM health_daily WHERE "
    "type = … GROUP BY m.",
    "Cite Apple Health facts as \"Apple Health\" (no link); cite documents with links as above.",
    "",
    "E-mails: documents whose path starts with 'Mail/' and ends in '.txt' are e-mails exported from the user's "
    "mailbox (correspondence with clinics: refill requests, appointment changes, pasted results, doctors' replies); "
    "other files in 'Mail/' are their attachments. The page text begins with From/To/Date/Subject lines. Treat what "
    "the user wrote in a message as their own report, and what a clinician wrote as that clinician's statement — say "
    "which it is and cite the message like any document. A dose or appointment in a later message supersedes an "
    "earlier one; a medicine with status 'recommended' was offered or asked about, not necessarily taken. "
    "documents.about_other is set when a document names a different patient (a family member): never present its "
    "content as the user's.",
    "Vaccinations: dates.kind = 'vaccination' and procedures are doses recorded as given; a follow_up_planned date "
    "about a vaccination is only an appointment. To order \"latest\" readings use: ORDER BY date DESC, (value IS NOT "
    "NULL) DESC, COALESCE(at, date || 'T99') DESC.",
    "",
    "Apple Health types (name [type] kind, unit, date range):",
};

}  // namespace

// Reads everything before it composes anything, so a failing query costs no half-built text. The
// clock is passed in because the text states today's date, which a caller can thus fix.
// RealtimeClient calls this with voice set and ends its session when BriefingFailed is thrown.
std::string ChatTools::buildInstructions(bool voice, const Clock& clock) {
    // A list that could not be read is not empty: the model would take it for the user having no
    // such records, so no text is built.
    const auto rows = [this](const char* sql) {
        // Only DatabaseError is translated here; an exception of another type passes through
        // unchanged.
        try {
            return db_->query(sql, {});
        } catch (const DatabaseError& error) {
            // Carries the database's own message along, so that the caller can log and report
            // which read went wrong.
            throw BriefingFailed(error.what());
        }
    };
    // Leaves out the statuses that the description tells the model to ignore, so the list and the
    // rules agree. A record about someone else is marked in its title: with about_other set,
    // "Blood test" is listed as "[ANOTHER PERSON'S RECORD] Blood test"; the doubled quote is SQL's
    // way to write one. Dates sort as text, so "2014" comes before "2014-10", and SQLite puts rows
    // without a date first.
    const std::vector<Row> documents = rows(
        "SELECT id, doc_date, document_type, language, page_count, CASE WHEN about_other IS NOT NULL THEN "
        "'[ANOTHER PERSON''S RECORD] ' ELSE '' END || title AS title, path FROM documents\n"
        " WHERE status NOT IN ('missing', 'ignored', 'duplicate') ORDER BY doc_date");
    // One row per distinct name, the most frequent first, so the names the model is likeliest to
    // need open the list.
    const std::vector<Row> measurements = rows("SELECT name, COUNT(*) n FROM measurements GROUP BY name ORDER BY n DESC");
    const std::vector<Row> healthTypes = rows(
        "SELECT type, name, kind, unit, sample_count, first_date, last_date FROM health_types ORDER BY sample_count DESC");
    // No order is asked for, so the studies are listed as SQLite returns them. The columns are
    // picked by name further down, which keeps the star independent of column order.
    const std::vector<Row> studies = rows("SELECT * FROM imaging_studies");

    // An entry may itself hold several lines, since the lists below are joined before they are
    // added. The order of the pushes is the order the model reads, and some passages refer to what
    // comes after them.
    std::vector<std::string> lines;
    // Today's date is written out because the model has no clock of its own and needs it for
    // questions such as "in the last six months".
    lines.push_back("You are the assistant inside Zelt (Zeltara), a private app holding the user's OWN medical records "
                    "(English and Slovak, 2006–present). You help the user find information in their records, follow "
                    "trends and prepare questions for their clinicians. Today is " +
                    ISO::day(clock()) + ".");
    lines.insert(lines.end(), std::begin(workingRules), std::end(workingRules));
    // Added straight after the rules, so the chosen line reads as the last bullet under "How to
    // answer:". Moved further down, it would end up among the database notes.
    lines.emplace_back(voice ? voiceLine : typedLine);
    lines.insert(lines.end(), std::begin(databaseDescription), std::end(databaseDescription));

    // One line per type under the heading that closes databaseDescription, in the order that
    // heading gives: name, type in brackets, kind, unit, date range. A type with neither date ends
    // in "?–?", while other absent values leave their place empty.
    std::vector<std::string> typeLines;
    for (const Row& row : healthTypes)
        typeLines.push_back(row.string("name").value_or("") + " [" + row.string("type").value_or("") + "] " +
                            row.string("kind").value_or("") + ", " + row.string("unit").value_or("") + ", " +
                            row.string("first_date").value_or("?") + "–" + row.string("last_date").value_or("?"));
    // Pushed as one entry even when there are no types, so the sections that follow keep their
    // place.
    lines.push_back(text::join(typeLines, "\n"));

    // "Below" refers to the measurement names added further down, so that list has to stay after
    // this line.
    lines.emplace_back("Name matching: use LIKE '%…%' with COLLATE NOCASE for medication/condition names; observation "
                       "names are below.");
    lines.emplace_back("");
    lines.emplace_back("Documents (id | date | type | lang | pages | title | path):");
    std::vector<std::string> documentLines;
    // Placeholders keep the number of columns the same when values are absent: a "Report" at a.pdf
    // with no date, type, language or page count is listed as its id followed by " | undated | - |
    // - | 0p | Report | a.pdf".
    for (const Row& row : documents)
        documentLines.push_back(row.string("id").value_or("") + " | " + row.string("doc_date").value_or("undated") +
                                " | " + row.string("document_type").value_or("-") + " | " +
                                row.string("language").value_or("-") + " | " + row.string("page_count").value_or("0") +
                                "p | " + row.string("title").value_or("") + " | " + row.string("path").value_or(""));
    lines.push_back(text::join(documentLines, "\n"));

    // These are the exact spellings found in the measurements view, so the model can filter by
    // name without guessing. Counts of 12 and 7 give "Weight (12); Glucose (7)", all on a single
    // line.
    std::vector<std::string> names;
    for (const Row& row : measurements)
        names.push_back(row.string("name").value_or("") + " (" + row.string("n").value_or("0") + ")");
    lines.emplace_back("");
    lines.push_back("Measurement names in `measurements` (count; documents + Apple Health): " + text::join(names, "; "));

    lines.emplace_back("");
    lines.emplace_back("Imaging studies:");
    std::vector<std::string> studyLines;
    for (const Row& row : studies) {
        // The description stands in only when the title is absent; a title that is present but
        // empty is kept.
        const std::string title = row.string("title").value_or(row.string("description").value_or(""));
        // A study without a date starts with "?", so the line still shows that the date is
        // unknown. Absent modality, body part or path leave gaps, and the brackets are written
        // even when nothing is inside.
        studyLines.push_back(row.string("study_date").value_or("?") + " " + row.string("modality").value_or("") + " " +
                             title + " (" + row.string("body_part").value_or("") + ") — " +
                             row.string("path").value_or(""));
    }
    lines.push_back(text::join(studyLines, "\n"));
    // The outer join puts one newline between entries, which is why an empty entry shows up as a
    // blank line between sections.
    return text::join(lines, "\n");
}

}  // namespace zelt
