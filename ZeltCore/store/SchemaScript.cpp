#include "ZeltCore/store/Schema.hpp"

namespace zelt::Schema {

// Every statement is idempotent (IF NOT EXISTS), so the script runs on every writing open.
// Comments inside CREATE statements are kept by SQLite in sqlite_master, where readers of
// the schema see the value conventions; a list ending in "..." is open.
const std::string_view ddl = R"SQL(PRAGMA journal_mode = DELETE;

CREATE TABLE IF NOT EXISTS documents (
  id TEXT PRIMARY KEY,            -- first 16 hex characters of the file's SHA-256
  sha256 TEXT NOT NULL,
  path TEXT NOT NULL,             -- relative to the Medical folder
  filename TEXT NOT NULL,
  file_type TEXT NOT NULL,        -- pdf|image|text|csv|office|unsupported
  byte_size INTEGER,
  page_count INTEGER,
  status TEXT NOT NULL,           -- new|processing|processed|failed|locked|unsupported|missing|ignored|duplicate
  duplicate_of TEXT,              -- for status duplicate: id of the main version
  about_other TEXT,               -- set when the document is another person's record
  status_detail TEXT,
  language TEXT,                  -- ISO 639-1 of the original: sk|en|cs|...
  title TEXT,
  document_type TEXT,             -- visit_note|lab_report|imaging_report|discharge_summary|...
  specialty TEXT,
  provider TEXT,
  facility TEXT,
  doc_date TEXT,                  -- ISO date, may be partial: YYYY-MM-DD|YYYY-MM|YYYY
  doc_date_source TEXT,           -- user|document|filename
  summary_en TEXT,
  tags TEXT,                      -- comma-separated
  notes TEXT,
  model TEXT,
  processed_at TEXT,
  added_at TEXT NOT NULL,
  file_modified_at TEXT
);

CREATE TABLE IF NOT EXISTS indexed_records (
  -- what the index knew of each document's record.json when it derived the document's rows from it
  doc_id TEXT PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
  modified_ns INTEGER NOT NULL,   -- the file's modification time, nanoseconds since 1970
  byte_size INTEGER NOT NULL,
  digest TEXT NOT NULL            -- SHA-256 of the record as Zelt writes it
);

CREATE TABLE IF NOT EXISTS pages (
  doc_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  page INTEGER NOT NULL,          -- 1-based
  language TEXT,
  text_original TEXT,
  text_en TEXT,                   -- NULL when the original is English
  source TEXT,                    -- vision|text
  PRIMARY KEY (doc_id, page)
);

CREATE TABLE IF NOT EXISTS dates (
  id INTEGER PRIMARY KEY,
  doc_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  page INTEGER,
  date TEXT NOT NULL,             -- ISO, may be partial
  kind TEXT NOT NULL,             -- visit|report|collection|admission|discharge|procedure|follow_up_planned|birth|...
  description TEXT
);

CREATE TABLE IF NOT EXISTS events (
  id INTEGER PRIMARY KEY,
  doc_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  date TEXT,
  title TEXT NOT NULL,
  summary TEXT,
  page_start INTEGER,
  page_end INTEGER
);

CREATE TABLE IF NOT EXISTS observations (
  id INTEGER PRIMARY KEY,
  doc_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  page INTEGER,
  date TEXT,
  category TEXT,                  -- lab|vital|measurement|score
  name TEXT NOT NULL,             -- canonical English name
  name_original TEXT,
  value_num REAL,
  value_text TEXT,
  unit TEXT,
  value_norm REAL,                -- converted to a common unit for known analytes
  unit_norm TEXT,
  ref_range TEXT,
  flag TEXT                       -- high|low|normal|abnormal|NULL
);

CREATE TABLE IF NOT EXISTS conditions (
  id INTEGER PRIMARY KEY,
  doc_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  page INTEGER,
  date TEXT,
  name TEXT NOT NULL,
  name_original TEXT,
  icd10 TEXT,
  status TEXT                     -- active|historical|resolved|suspected|unknown
);

CREATE TABLE IF NOT EXISTS medications (
  id INTEGER PRIMARY KEY,
  doc_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  page INTEGER,
  date TEXT,
  name TEXT NOT NULL,
  dose TEXT,
  frequency TEXT,
  route TEXT,
  status TEXT                     -- current|started|stopped|changed|historical|recommended|unknown
);

CREATE TABLE IF NOT EXISTS procedures (
  id INTEGER PRIMARY KEY,
  doc_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  page INTEGER,
  date TEXT,
  name TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS checkups (
  id INTEGER PRIMARY KEY,
  doc_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  page INTEGER,
  name TEXT NOT NULL,             -- in English: Urologist|Dentist|General practitioner|...
  name_original TEXT,
  interval_months INTEGER,        -- 12|24|36|...
  interval_text TEXT,
  last_date TEXT,                 -- the last such check-up; next due last_date + interval_months
  scope TEXT
);

CREATE TABLE IF NOT EXISTS imaging_studies (
  id TEXT PRIMARY KEY,
  path TEXT NOT NULL,             -- study folder, relative to the Medical folder
  modality TEXT,                  -- MR|CR|DX|CT|US|...
  study_date TEXT,
  title TEXT,
  description TEXT,               -- as written in the DICOM header
  body_part TEXT,
  institution TEXT,
  series_count INTEGER,
  image_count INTEGER,
  detail_json TEXT
);

CREATE TABLE IF NOT EXISTS health_samples (
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL UNIQUE,    -- fingerprint of type, source, start, end and value
  type TEXT NOT NULL,             -- HealthKit identifier
  source TEXT,
  start_at TEXT NOT NULL,         -- local ISO time with offset
  end_at TEXT,
  value_num REAL,                 -- kg|mmol/L|%|bpm|ms|°C|hours|...
  value_text TEXT,
  unit TEXT,
  metadata TEXT,                  -- JSON
  import_id INTEGER
);

CREATE TABLE IF NOT EXISTS health_daily (
  date TEXT NOT NULL,             -- YYYY-MM-DD
  type TEXT NOT NULL,
  value REAL,                     -- day total for cumulative types, else day average
  min REAL,
  max REAL,
  count INTEGER,
  unit TEXT,
  PRIMARY KEY (date, type)
);

CREATE TABLE IF NOT EXISTS health_types (
  type TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  kind TEXT,
  measurement TEXT,               -- sample|daily
  unit TEXT,
  sample_count INTEGER,
  first_date TEXT,
  last_date TEXT
);

CREATE TABLE IF NOT EXISTS health_workouts (
  id INTEGER PRIMARY KEY,
  key INTEGER NOT NULL UNIQUE,
  activity TEXT,
  start_at TEXT,
  end_at TEXT,
  duration_min REAL,
  distance_km REAL,
  energy_kcal REAL,
  avg_hr REAL,
  max_hr REAL,
  source TEXT
);

CREATE TABLE IF NOT EXISTS health_ecg (
  id INTEGER PRIMARY KEY,
  file TEXT NOT NULL UNIQUE,
  recorded_at TEXT,
  classification TEXT,
  symptoms TEXT,
  sample_rate REAL,
  device TEXT,
  path TEXT
);

CREATE TABLE IF NOT EXISTS health_profile (
  key TEXT PRIMARY KEY,           -- DateOfBirth|ExportDate|...
  value TEXT
);

CREATE TABLE IF NOT EXISTS health_imports (
  id INTEGER PRIMARY KEY,
  file TEXT,
  file_size INTEGER,
  file_mtime REAL,
  export_date TEXT,
  imported_at TEXT,
  mode TEXT,
  cutoff TEXT,
  records_seen INTEGER,
  samples_added INTEGER,
  days_updated INTEGER,
  workouts_added INTEGER,
  ecg_added INTEGER,
  seconds REAL
);

CREATE TABLE IF NOT EXISTS file_cache (
  path TEXT PRIMARY KEY,
  byte_size INTEGER,
  mtime REAL,
  sha256 TEXT
);

CREATE TABLE IF NOT EXISTS manual_measurements (
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL,
  at TEXT,
  name TEXT NOT NULL,
  value REAL NOT NULL,
  unit TEXT,
  source_file TEXT NOT NULL,
  row INTEGER,
  note TEXT
);

CREATE TABLE IF NOT EXISTS manual_imports (
  file TEXT PRIMARY KEY,
  file_size INTEGER,
  file_mtime REAL,
  imported_at TEXT,
  dated_rows INTEGER,
  readings INTEGER,
  summary TEXT
);

CREATE TABLE IF NOT EXISTS manual_duplicates (
  -- readings of a log left out of manual_measurements because an equal one was stored there;
  -- stored after all when no file holds that reading any more
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL,
  at TEXT,
  name TEXT NOT NULL,
  value REAL NOT NULL,
  unit TEXT,
  source_file TEXT NOT NULL,
  row INTEGER,
  note TEXT
);

CREATE INDEX IF NOT EXISTS documents_date ON documents(doc_date);
CREATE INDEX IF NOT EXISTS dates_date ON dates(date);
CREATE INDEX IF NOT EXISTS observations_name ON observations(name, date);
CREATE INDEX IF NOT EXISTS health_samples_type ON health_samples(type, start_at);
CREATE INDEX IF NOT EXISTS health_daily_type ON health_daily(type, date);
CREATE INDEX IF NOT EXISTS manual_measurements_name ON manual_measurements(name, date);

CREATE VIRTUAL TABLE IF NOT EXISTS search USING fts5(
  doc_id UNINDEXED,
  page UNINDEXED,
  lang UNINDEXED,
  text,
  tokenize = 'unicode61 remove_diacritics 2'
);

CREATE VIEW IF NOT EXISTS timeline AS
SELECT e.date AS date, 'event' AS kind, e.title AS title, e.summary AS summary,
       e.doc_id AS doc_id, e.page_start AS page, d.path AS path
  FROM events e JOIN documents d ON d.id = e.doc_id WHERE e.date IS NOT NULL
UNION ALL
SELECT dt.date, dt.kind, dt.description, NULL, dt.doc_id, dt.page, d.path
  FROM dates dt JOIN documents d ON d.id = dt.doc_id WHERE dt.kind <> 'birth'
UNION ALL
SELECT s.study_date, 'imaging', COALESCE(s.title, s.description, s.modality), NULL, NULL, NULL, s.path
  FROM imaging_studies s WHERE s.study_date IS NOT NULL
UNION ALL
SELECT substr(g.recorded_at, 1, 10), 'apple_health', 'ECG: ' || COALESCE(g.classification, 'recorded'), g.device,
       NULL, NULL, NULL
  FROM health_ecg g
UNION ALL
SELECT substr(h.start_at, 1, 10), 'apple_health', t.name, h.source, NULL, NULL, NULL
  FROM health_samples h JOIN health_types t ON t.type = h.type
 WHERE h.type IN ('HKCategoryTypeIdentifierIrregularHeartRhythmEvent', 'HKCategoryTypeIdentifierHighHeartRateEvent',
                  'HKCategoryTypeIdentifierLowHeartRateEvent', 'HKCategoryTypeIdentifierLowCardioFitnessEvent')
UNION ALL
SELECT date(c.last_date, '+' || c.interval_months || ' months'), 'checkup_due', c.name || ' check-up due',
       COALESCE(c.interval_text || ' · ', '') || 'last check-up ' || c.last_date, c.doc_id, c.page, d.path
  FROM checkups c JOIN documents d ON d.id = c.doc_id
 WHERE length(c.last_date) = 10 AND c.interval_months > 0
   AND c.last_date = (SELECT MAX(c2.last_date) FROM checkups c2 WHERE lower(c2.name) = lower(c.name));

CREATE VIEW IF NOT EXISTS labs AS
SELECT o.date AS date, o.name AS name, o.value_num AS value_num, o.value_text AS value_text, o.unit AS unit,
       o.value_norm AS value_norm, o.unit_norm AS unit_norm, o.ref_range AS ref_range, o.flag AS flag,
       o.category AS category, o.page AS page, o.doc_id AS doc_id, d.path AS path, d.title AS document
  FROM observations o JOIN documents d ON d.id = o.doc_id;

CREATE VIEW IF NOT EXISTS measurements AS
SELECT o.date AS date, o.name AS name, COALESCE(o.value_norm, o.value_num) AS value,
       COALESCE(o.unit_norm, o.unit) AS unit, 'document' AS source, d.title AS detail, o.doc_id AS doc_id,
       o.page AS page, o.flag AS flag, o.value_text AS value_text, o.ref_range AS ref_range, NULL AS at,
       NULL AS metadata, o.unit AS unit_original, o.value_num AS value_original, d.doc_date AS doc_date
  FROM observations o JOIN documents d ON d.id = o.doc_id
UNION ALL
SELECT substr(s.start_at, 1, 10), t.name, s.value_num, s.unit, 'apple_health', s.source, NULL, NULL, NULL, NULL,
       NULL, s.start_at, s.metadata, NULL, NULL, NULL
  FROM health_samples s JOIN health_types t ON t.type = s.type WHERE t.measurement = 'sample' AND s.value_num IS NOT NULL
UNION ALL
SELECT h.date, t.name, h.value, h.unit, 'apple_health_daily', 'daily average', NULL, NULL, NULL, NULL,
       NULL, NULL, NULL, NULL, NULL, NULL
  FROM health_daily h JOIN health_types t ON t.type = h.type WHERE t.measurement = 'daily'
UNION ALL
SELECT m.date, m.name, m.value, m.unit, 'manual_log', m.source_file, NULL, NULL, NULL, NULL,
       NULL, m.at, NULL, NULL, NULL, NULL
  FROM manual_measurements m;

CREATE VIEW IF NOT EXISTS health_daily_named AS
SELECT h.date AS date, t.name AS name, h.value AS value, h.min AS min, h.max AS max, h.count AS count,
       h.unit AS unit, h.type AS type
  FROM health_daily h JOIN health_types t ON t.type = h.type;

CREATE VIEW IF NOT EXISTS translations AS
SELECT p.doc_id AS doc_id, p.page AS page, d.path AS path, d.doc_date AS doc_date, p.language AS language,
       p.text_original AS text_original, COALESCE(p.text_en, p.text_original) AS text_en
  FROM pages p JOIN documents d ON d.id = p.doc_id;
)SQL";

}  // namespace zelt::Schema
