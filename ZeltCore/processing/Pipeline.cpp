#include "ZeltCore/processing/Pipeline.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <thread>
#include <utility>

#include "ZeltCore/library/RecordMadeAnew.hpp"
#include "ZeltCore/library/UserEditsInIndex.hpp"
#include "ZeltCore/util/BoundedJSON.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/processing/PipelineBusy.hpp"
#include "ZeltCore/processing/Prompts.hpp"
#include "ZeltCore/platform/RenderError.hpp"
#include "ZeltCore/processing/Renderer.hpp"
#include "ZeltCore/store/DatabaseError.hpp"
#include "ZeltCore/store/PageOCR.hpp"
#include "ZeltCore/util/JSONFile.hpp"
#include "ZeltCore/util/Log.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace {

const std::string imagePageRequest = "Transcribe and translate this page.";
const std::string textLayerHeading =
    "\n\nThe PDF also has an embedded text layer. It may be an inaccurate machine OCR; use it only as a hint and "
    "trust the image:\n\n";
const std::string textPageRequest =
    "This page is the text content of the file (not an image). Copy it verbatim as the transcription, then "
    "translate.\n\n";
const std::string emptyDocumentText = "(document has no readable text)";

// Decodes a structured answer with the record's own strict decoder, so that there is one
// reading of these records whether they come from disk or from the model.
template <class Record>
Record decoded(const std::string& outputText) {
    std::optional<Record> record;
    try {
        record = Record::fromJSON(parseBoundedJSON(outputText));
    } catch (const std::exception& error) {
        throw OpenAIClient::decodeFailed(error, outputText);
    }
    if (!record) throw OpenAIClient::decodeFailed(std::runtime_error("the answer does not fit the schema"), outputText);
    return std::move(*record);
}

bool hasTranslation(const PageFile& page) { return page.translationEn && !page.translationEn->empty(); }

// The library's database failed under the run (damaged, moved, read-only, full): a fault of the
// library, not of the document, told as a DatabaseError or by its description, as the app
// recognises the failures it shows in words.
bool databaseFailed(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError&) {
        return true;
    } catch (const std::exception& other) {
        return DatabaseError::inWords(other.what()).has_value();
    } catch (...) {
        return false;
    }
}

}  // namespace

// The run's lines for the caller. The model client's notices (its retries and waits) come from
// the threads of the page requests as well, so a lock keeps the calls one at a time; a notice
// repeats the counts of the line before it.
struct Pipeline::Reporter {
    Reporter(const Progress& to, std::string name) : progress(to), filename(std::move(name)) {}

    const Progress& progress;
    std::string filename;
    std::mutex lock;
    std::int64_t done = 0;
    std::int64_t total = 0;

    void step(std::int64_t finished, std::int64_t of, std::string text) {
        std::lock_guard guard(lock);
        done = finished;
        total = of;
        reportProgress(progress, done, total, std::move(text));
    }
    void notice(const std::string& text) {
        std::lock_guard guard(lock);
        reportProgress(progress, done, total, filename + ": " + text);
    }
};

struct Pipeline::Run {
    std::string id;
    RecordFile record;
    std::int64_t total = 0;
    std::int64_t finished = 0;
    TokenUsage usage;
    Reporter& reporter;
};

Pipeline::Pipeline(Library& library, Settings settings, Environment environment)
    : library_(library), settings_(std::move(settings)), environment_(std::move(environment)) {}

Settings Pipeline::settings() const {
    std::lock_guard lock(settingsLock_);
    return settings_;
}

void Pipeline::setSettings(Settings settings) {
    std::lock_guard lock(settingsLock_);
    settings_ = std::move(settings);
}

void Pipeline::process(const std::string& id, const Options& options, const Progress& progress,
                       std::stop_token stop) {
    if (processing_.exchange(true)) throw PipelineBusy();
    struct EndRun {
        std::atomic<bool>& processing;
        ~EndRun() { processing = false; }
    } endRun{processing_};

    // Marked for the whole run, so that a scan on the same library leaves this record alone.
    RecordLocks& locks = library_.recordLocks();
    std::optional<RecordFile> loaded;
    {
        const RecordLocks::Hold hold = locks.lock(id);
        locks.beginProcessing(id);
        loaded = library_.loadRecord(id);
    }
    struct EndMark {
        RecordLocks& locks;
        const std::string& id;
        ~EndMark() { locks.endProcessing(id); }
    } endMark{locks, id};
    if (!loaded || loaded->fileType == FileType::unsupported) return;

    const Settings atStart = settings();
    if (!atStart.hasAPIKey()) throw OpenAIError::missingKey();
    Reporter reporter(progress, loaded->filename);
    OpenAIClient::Options clientOptions = environment_.client;
    clientOptions.onNotice = [&reporter](const std::string& notice) { reporter.notice(notice); };
    const OpenAIClient client(*atStart.openaiAPIKey, std::move(clientOptions));
    // A Stop is no failure: the document goes back where it was. A failed one goes back to
    // waiting, without its failure text, which told of an earlier attempt than this one. The
    // same when the library's database fails: the document is not at fault, and the database's
    // own words are not the document's to keep (a rebuild of the index keeps what the record says).
    const bool waitsAgain = loaded->status == DocumentStatus::processing || loaded->status == DocumentStatus::failed;
    const DocumentStatus statusBefore = waitsAgain ? DocumentStatus::new_ : loaded->status;
    const std::optional<std::string> detailBefore = waitsAgain ? std::nullopt : loaded->statusDetail;
    const std::optional<ProcessingInfo> processingBefore = loaded->processing;
    Run run{id, std::move(*loaded), 0, 0, {}, reporter};
    RecordFile& record = run.record;

    try {
        record.status = DocumentStatus::processing;
        record.statusDetail.reset();
        save(record);

        reporter.step(0, 0, record.filename + ": preparing pages");
        // The stop token reaches the office converter, so a Stop ends a conversion that hangs.
        const std::vector<PreparedPage> prepared =
            Renderer::prepare(library_.paths().absolute(record.path), record.fileType, settings(), stop);
        run.total = static_cast<std::int64_t>(prepared.size());
        record.pageCount = run.total;

        std::map<std::int64_t, bool> stored;
        for (const PageFile& page : library_.loadPages(id)) stored[page.page] = true;
        std::vector<const PreparedPage*> toSend;
        for (const PreparedPage& page : prepared) {
            if (options.force || !stored.contains(page.number)) toSend.push_back(&page);
        }
        run.finished = run.total - static_cast<std::int64_t>(toSend.size());
        sendPages(run, toSend, client, stop);

        const std::vector<PageFile> kept = keptPages(id, run.total);
        const bool keepExtraction =
            toSend.empty() && !options.reextract && !options.force && library_.loadExtraction(id).has_value();
        if (!keepExtraction) {
            reporter.step(run.finished, run.total, record.filename + ": extracting dates, labs, diagnoses");
            ExtractionResult result = extract(kept, record.filename, client, stop);
            run.usage += result.usage;
            library_.write(result.extraction, library_.extractionPath(id));
        }

        writeMarkdown(record, kept);

        const Settings now = settings();
        ProcessingInfo info;
        info.ocrModel = now.ocrModel;
        info.extractionModel = now.extractionModel;
        info.processedAt = std::chrono::floor<std::chrono::seconds>(environment_.clock());
        info.pipelineVersion = Library::pipelineVersion;
        info.inputTokens = (record.processing ? record.processing->inputTokens : 0) + run.usage.input;
        info.outputTokens = (record.processing ? record.processing->outputTokens : 0) + run.usage.output;
        record.processing = info;
        record.status = DocumentStatus::processed;
        record.statusDetail.reset();
        save(record);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (isCancellation(error) || databaseFailed(error)) {
            record.status = statusBefore;
            record.statusDetail = detailBefore;
            record.processing = processingBefore;
            saveQuietly(record);
        } else {
            fail(record, error);
        }
        throw;
    }
    try {
        library_.propagateAboutOther();
    } catch (const std::exception&) {
        // The marks are refreshed again by the next scan or processing run.
    }
    reporter.step(run.total, run.total,
                  record.filename + ": done (" + std::to_string(run.usage.input) + " in / " +
                      std::to_string(run.usage.output) + " out tokens)");
}

void Pipeline::sendPages(Run& run, const std::vector<const PreparedPage*>& toSend, const OpenAIClient& client,
                         std::stop_token stop) {
    if (toSend.empty()) return;
    const Settings now = settings();
    const std::size_t width = static_cast<std::size_t>(std::max<std::int64_t>(1, now.concurrency));
    const std::string model = now.ocrModel;

    struct Arrival {
        std::size_t slot = 0;
        std::optional<PageResult> result;
        std::exception_ptr error;
    };
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<Arrival> arrivals;

    // Ends the requests in flight on the user's Stop and on the stage's first error.
    std::stop_source stage;
    const std::stop_callback forward(stop, [&stage] { stage.request_stop(); });
    std::vector<std::jthread> slots(std::min(width, toSend.size()));
    struct JoinAll {
        std::stop_source& stage;
        std::vector<std::jthread>& slots;
        ~JoinAll() {
            stage.request_stop();
            for (std::jthread& slot : slots)
                if (slot.joinable()) slot.join();
        }
    } joinAll{stage, slots};

    std::size_t next = 0;
    const auto start = [&](std::size_t slot) {
        const PreparedPage* page = toSend[next++];
        slots[slot] = std::jthread([&, page, slot, token = stage.get_token()] {
            Arrival arrival;
            arrival.slot = slot;
            try {
                arrival.result = ocr(*page, static_cast<int>(run.total), run.record.filename, model, client, token);
            } catch (...) {
                arrival.error = std::current_exception();
            }
            {
                std::lock_guard guard(lock);
                arrivals.push_back(std::move(arrival));
            }
            arrived.notify_one();
        });
    };

    for (std::size_t slot = 0; slot < slots.size(); ++slot) start(slot);
    std::size_t running = slots.size();
    while (running > 0) {
        Arrival arrival;
        {
            std::unique_lock guard(lock);
            arrived.wait(guard, [&] { return !arrivals.empty(); });
            arrival = std::move(arrivals.front());
            arrivals.pop_front();
        }
        --running;
        slots[arrival.slot].join();
        if (arrival.error) std::rethrow_exception(arrival.error);

        const PageFile& page = arrival.result->page;
        library_.write(page, library_.pagePath(run.id, page.page));
        run.usage += arrival.result->usage;
        ++run.finished;
        run.reporter.step(run.finished, run.total,
                          run.record.filename + ": transcribed page " + std::to_string(run.finished) + "/" +
                              std::to_string(run.total));
        if (next < toSend.size()) {
            start(arrival.slot);
            ++running;
        }
    }
}

std::vector<PageFile> Pipeline::keptPages(const std::string& id, std::int64_t total) const {
    // A stray copy in the pages folder may carry the number of a page; the file this
    // pipeline writes for that number wins, so a forced run never renders a stale copy.
    std::map<std::int64_t, PageFile> byNumber;
    for (PageFile& page : library_.loadPages(id)) {
        if (page.page < 1 || page.page > total) continue;
        byNumber.try_emplace(page.page, std::move(page));
    }
    for (auto& [number, page] : byNumber) {
        std::optional<PageFile> own = readJSONFileAs<PageFile>(library_.pagePath(id, number));
        if (own && own->page == number) page = std::move(*own);
    }
    std::vector<PageFile> kept;
    kept.reserve(byNumber.size());
    for (auto& entry : byNumber) kept.push_back(std::move(entry.second));
    return kept;
}

void Pipeline::save(RecordFile& record) const {
    // The user may edit the document while it is processed; those edits are kept. The rows are
    // re-derived under the same lock, so an edit that follows cannot be indexed before this save.
    // A record cut under the run (a failed sync, a disk error) is kept aside, never written over,
    // and named as the scan names it; the edits made meanwhile were indexed, so they are taken
    // from the index, and from the run's own copy where the index cannot tell them.
    library_.records().saveKeepingUserEdits(
        record, [&] { library_.index(record.id); },
        [&](RecordFile& made, const std::filesystem::path& kept) {
            const std::optional<UserEdits> edits =
                userEditsInIndex(library_.db(), library_.records(), made.id, made.user);
            if (edits) made.user = *edits;
            log::write("Processing: " +
                       recordMadeAnewLine(made.path, edits && *edits != UserEdits{}, library_.paths().relative(kept)));
        });
}

void Pipeline::fail(RecordFile& record, std::exception_ptr error) const {
    DocumentStatus status = DocumentStatus::failed;
    std::string detail = "Unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const RenderError& renderError) {
        if (renderError.kind() == RenderError::Kind::locked) status = DocumentStatus::locked;
        detail = renderError.what();
    } catch (const std::exception& other) {
        detail = other.what();
    } catch (...) {
    }
    record.status = status;
    record.statusDetail = text::toValidUTF8(detail);
    saveQuietly(record);
}

void Pipeline::saveQuietly(RecordFile& record) const {
    try {
        save(record);
    } catch (...) {
        // The run's own error is the one the caller needs to see.
    }
}

Pipeline::PageResult Pipeline::ocr(const PreparedPage& page, int total, const std::string& filename,
                                   const std::string& model, const OpenAIClient& client, std::stop_token stop) {
    std::vector<OpenAIClient::Part> parts;
    const bool sentAsImage = page.jpeg.has_value();
    if (sentAsImage) {
        std::string request = imagePageRequest;
        if (page.textLayer && text::graphemeCount(*page.textLayer) >= shortestTextLayerHint) {
            request += textLayerHeading + text::graphemePrefix(*page.textLayer, longestTextLayerHint);
        }
        parts.push_back(OpenAIClient::Part::text(std::move(request)));
        parts.push_back(OpenAIClient::Part::jpeg(std::string(page.jpeg->begin(), page.jpeg->end())));
    } else {
        parts.push_back(OpenAIClient::Part::text(textPageRequest + page.text.value_or("")));
    }
    const OpenAIClient::StructuredOutput output =
        client.structuredOutput(model, Prompts::pageInstructions(filename, page.number, total), parts,
                                std::string(Prompts::pageSchemaName), Prompts::pageSchema(), "low", std::move(stop));
    const PageOCR answer = decoded<PageOCR>(output.text);
    return {PageFile::fromAnswer(answer, page.number, sentAsImage, page.text, model, Library::pipelineVersion),
            output.usage};
}

std::string Pipeline::documentText(const std::vector<PageFile>& pages) {
    std::size_t characters = 0;
    for (const PageFile& page : pages) {
        characters += text::graphemeCount(page.transcription);
        if (page.translationEn) characters += text::graphemeCount(*page.translationEn);
    }
    std::string document;
    for (const PageFile& page : pages) {
        if (page.isBlank) continue;
        document += "\n\n=== Page " + std::to_string(page.page) + " (language: " + page.language.value_or("?") +
                    ") ===\n";
        if (characters < translationsOnlyFrom || !hasTranslation(page)) {
            document += "[Original]\n" + page.transcription + "\n";
        }
        if (hasTranslation(page)) document += "[English translation]\n" + *page.translationEn + "\n";
    }
    return document.empty() ? emptyDocumentText : document;
}

Pipeline::ExtractionResult Pipeline::extract(const std::vector<PageFile>& pages, const std::string& filename,
                                             const OpenAIClient& client, std::stop_token stop) const {
    const std::string model = settings().extractionModel;
    const OpenAIClient::StructuredOutput output = client.structuredOutput(
        model, Prompts::extractionInstructions(filename), {OpenAIClient::Part::text(documentText(pages))},
        std::string(Prompts::extractionSchemaName), Prompts::extractionSchema(), "medium", std::move(stop));
    return {decoded<Extraction>(output.text), output.usage};
}

}  // namespace zelt
