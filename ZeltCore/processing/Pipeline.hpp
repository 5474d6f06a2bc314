#pragma once

// Threads: a Pipeline is used by one owner, but parts of it are reached from other threads.
// - `process` runs one document at a time per pipeline; a call made while another runs throws
//   PipelineBusy at once (it does not wait). Pages of that one document are sent on worker
//   threads of the run itself, which end before `process` returns.
// - `settings` and `setSettings` may be called from any thread at any time (a lock guards them);
//   a run reads the new values at its next step.
// - The library is shared with the scan and the user's edits; each document's record files are
//   read and rewritten under the library's RecordLocks, and a document being processed is
//   marked there so that a scan leaves it alone. The Library (and its Database) must outlive
//   the pipeline.
// - `retryLocked` and `refreshPageCounts` take no pipeline lock; they go through the same
//   record locks and may run beside `process`. `pendingIDs` only reads, on whatever connection
//   it is given.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/processing/OpenAIClient.hpp"
#include "ZeltCore/processing/PipelineOptions.hpp"
#include "ZeltCore/processing/PreparedPage.hpp"
#include "ZeltCore/processing/TokenUsage.hpp"
#include "ZeltCore/store/Extraction.hpp"
#include "ZeltCore/store/PageFile.hpp"
#include "ZeltCore/store/RecordFile.hpp"
#include "ZeltCore/store/Settings.hpp"
#include "ZeltCore/util/Clock.hpp"
#include "ZeltCore/util/Progress.hpp"

namespace zelt {

// What the owner (and tests) may put in place of the defaults.
struct PipelineEnvironment {
    // Base URL, retry waiter and time-outs of the model client made for each run.
    OpenAIClient::Options client;
    // The time stamped as `processedAt` and the day in the Markdown renderings.
    Clock clock = systemClock();
};

// Turns documents of a library into page files, an extraction, Markdown renderings and
// processing information, and keeps the queue of documents waiting for that. One document at
// a time (see Threads above).
class Pipeline final {
public:
    using Options = PipelineOptions;
    using Environment = PipelineEnvironment;

    struct PageResult {
        PageFile page;
        TokenUsage usage;
    };
    struct ExtractionResult {
        Extraction extraction;
        TokenUsage usage;
    };
    struct Markdown {
        std::string english;   // "document.en.md"
        std::string original;  // "document.md"
    };

    // Made from the texts of this constant upward; smaller text layers are not sent as a hint.
    static constexpr std::size_t shortestTextLayerHint = 41;
    static constexpr std::size_t longestTextLayerHint = 12'000;
    // From this many characters of a document, translated pages go without their transcription.
    static constexpr std::size_t translationsOnlyFrom = 120'000;

    Pipeline(Library& library, Settings settings, Environment environment = {});
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    Library& library() const { return library_; }
    Settings settings() const;
    // The owner replaces the settings when the user changes them; a run in progress reads the
    // new values at its next step.
    void setSettings(Settings settings);

    // Processes one document. A missing or unreadable record, or an unsupported file, returns
    // without effect. Throws OpenAIError::missingKey before writing anything without a key;
    // otherwise the error that ended the run, after recording it in the document's status
    // ("locked" for a protected PDF, "failed" for everything else). A Stop throws Cancelled
    // after putting back the status the document had before the run (a leftover "processing"
    // becomes "new"); the pages that arrived stay. A failure of the library's database (a
    // DatabaseError, damaged, moved or full) is no failure of the document either: it puts
    // back the status the same way, keeps the database's words out of the record, and throws.
    // Throws PipelineBusy, touching nothing, while another `process` call on this pipeline runs.
    // `progress` gets the run's lines for the activity log, each naming the document, with the
    // pages transcribed so far of all its pages (0 of 0 before they are known); it is called on
    // the thread that runs `process`, and for the model service's notices (a retry's pause, a
    // long wait for an answer) also on the threads of the page requests, never twice at once.
    void process(const std::string& id, const Options& options = {}, const Progress& progress = {},
                 std::stop_token stop = {});

    // One page request. Throws the client's errors.
    static PageResult ocr(const PreparedPage& page, int total, const std::string& filename, const std::string& model,
                          const OpenAIClient& client, std::stop_token stop = {});
    // The document request with the settings' extraction model. Throws the client's errors.
    ExtractionResult extract(const std::vector<PageFile>& pages, const std::string& filename,
                             const OpenAIClient& client, std::stop_token stop = {}) const;
    // The text that the document request sends for these page files.
    static std::string documentText(const std::vector<PageFile>& pages);

    // Writes "document.en.md", then "document.md", into the record folder. Throws the first
    // write error; "document.md" is not written when "document.en.md" failed.
    void writeMarkdown(const RecordFile& record, const std::vector<PageFile>& pages) const;
    // The two renderings; `day` is "yyyy-MM-dd".
    static Markdown markdown(const RecordFile& record, const std::vector<PageFile>& pages,
                             const std::optional<Extraction>& extraction, const std::string& ocrModel,
                             const std::string& day);

    // The documents waiting for processing, by document date and file name. Only reads, so it
    // may run on a read-only connection; locked PDFs that a known password now opens join the
    // queue through `retryLocked`, the write step that a processing job runs. Throws the
    // query's DatabaseError.
    static std::vector<std::string> pendingIDs(Database& db);
    // Sends every "locked" PDF that a known password now opens back to "new" with its page
    // count; returns how many. Throws the query's error and the first save or index error.
    std::int64_t retryLocked();
    // Fills in missing page counts and marks protected PDFs that no known password opens as
    // "locked". Throws the query's error and the first save or index error.
    void refreshPageCounts();

private:
    struct Reporter;
    struct Run;

    void sendPages(Run& run, const std::vector<const PreparedPage*>& toSend, const OpenAIClient& client,
                   std::stop_token stop);
    std::vector<PageFile> keptPages(const std::string& id, std::int64_t total) const;
    void save(RecordFile& record) const;
    void fail(RecordFile& record, std::exception_ptr error) const;
    void saveQuietly(RecordFile& record) const;

    Library& library_;
    std::atomic<bool> processing_{false};
    mutable std::mutex settingsLock_;
    Settings settings_;
    Environment environment_;
};

}  // namespace zelt
