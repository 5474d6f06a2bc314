#pragma once

// A library in a temporary Medical folder, a fake model server that answers page and
// document requests by their content, and a pipeline between them that never sleeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/processing/Pipeline.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "tests/support/DocumentFixtures.hpp"
#include "tests/support/FakeModelServer.hpp"
#include "tests/support/FixtureLibrary.hpp"
#include "tests/support/TempDir.hpp"

namespace zelt::test {

// What the fake model answers. Page answers are keyed by page number; pages without one get
// "strana N" in Slovak with "page N" as translation.
struct ScriptedModel {
    std::mutex lock;
    std::map<int, nlohmann::json> pages;
    std::map<int, FakeModelServer::Reply> pageReplies;  // e.g. errors, stalls
    Extraction extraction;
    TokenUsage pageUsage{100, 10};
    TokenUsage extractionUsage{1000, 200};
    // Runs on the server's thread before a page is answered.
    std::function<void(int page)> beforePage;
    // Holding each page answer a little lets requests overlap so that their number shows.
    std::chrono::milliseconds hold{0};
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
};

inline nlohmann::json pageAnswer(const std::string& language, const std::string& transcription,
                                 std::optional<std::string> translation) {
    return {{"language", language},
            {"transcription", transcription},
            {"translation_en", translation ? nlohmann::json(*translation) : nlohmann::json(nullptr)},
            {"is_blank", false},
            {"handwriting", false},
            {"legibility_notes", nullptr}};
}

inline Extraction bloodCountExtraction() {
    Extraction extraction;
    extraction.title = "Blood count";
    extraction.documentType = "lab_report";
    extraction.specialty = "hematology";
    extraction.primaryDate = "2024-03-05";
    extraction.language = "sk";
    extraction.summaryEn = "Haemoglobin within range; mild iron deficiency.";
    extraction.dates.push_back({"2024-03-05", "report", "Sample taken", 1});
    ExtractedObservation hemoglobin;
    hemoglobin.page = 1;
    hemoglobin.category = "lab";
    hemoglobin.name = "Hemoglobin";
    hemoglobin.nameOriginal = "Hemoglobín";
    hemoglobin.valueText = "141";
    hemoglobin.valueNum = 141;
    hemoglobin.unit = "g/L";
    hemoglobin.refRange = "120-160";
    hemoglobin.flag = "normal";
    extraction.observations.push_back(hemoglobin);
    ExtractedCondition anaemia;
    anaemia.name = "Iron deficiency anaemia";
    anaemia.nameOriginal = "Sideropenická anémia";
    anaemia.icd10 = "D50.9";
    anaemia.status = "active";
    anaemia.page = 2;
    extraction.conditions.push_back(anaemia);
    extraction.checkups = std::vector<ExtractedCheckup>{};
    return extraction;
}

// The page number a page request asks for, from its instructions ("Input: page N of M").
inline int requestedPage(const FakeModelServer::Request& request) {
    const std::string instructions = request.json.value("instructions", std::string());
    const std::string marker = "Input: page ";
    const std::size_t at = instructions.find(marker);
    if (at == std::string::npos) return 0;
    return std::stoi(instructions.substr(at + marker.size()));
}

inline std::string schemaOf(const FakeModelServer::Request& request) {
    try {
        return request.json.at("text").at("format").at("name").get<std::string>();
    } catch (const std::exception&) {
        return {};
    }
}

class PipelineFixture : public ::testing::Test {
protected:
    PipelineFixture() {
        model.extraction = bloodCountExtraction();
        server.respondWith([this](const FakeModelServer::Request& request) { return answer(request); });
    }

    Settings settings(std::int64_t concurrency = 4) const {
        Settings settings;
        settings.openaiAPIKey = server.apiKey();
        settings.concurrency = concurrency;
        settings.ocrModel = "ocr-model";
        settings.extractionModel = "extraction-model";
        return settings;
    }

    Pipeline::Environment environment() const {
        Pipeline::Environment environment;
        environment.client.baseURL = server.baseURL();
        environment.client.waiter = [](std::chrono::seconds, std::stop_token) {};
        environment.clock = [this] { return now; };
        return environment;
    }

    // Writes the file into the Medical folder and gives it a new record, as the scan would.
    RecordFile addDocument(const std::string& path, FileType fileType, const std::string& bytes) {
        const std::filesystem::path file = medical / path;
        std::filesystem::create_directories(file.parent_path());
        writeBytes(file, bytes);
        const std::string digits = std::to_string(++documents);
        const std::string sha = std::string(16 - digits.size(), '0') + digits + std::string(48, 'a');
        RecordFile record(sha.substr(0, 16), sha, path, fileType, static_cast<std::int64_t>(bytes.size()), std::nullopt,
                          [this] { return now; });
        library.saveRecord(record);
        return record;
    }

    // A PDF of `count` pages whose text layers read "Page text N".
    RecordFile addPDF(const std::string& path, int count) {
        std::vector<PDFPage> pages;
        for (int page = 1; page <= count; ++page) pages.push_back({.text = "Page text " + std::to_string(page)});
        return addDocument(path, FileType::pdf, pdfBytes(pages));
    }

    void process(const std::string& id, Pipeline::Options options = {}, std::stop_token stop = {}) {
        pipeline.process(
            id, options, [this](const ProgressStep& step) { progress.push_back(step.text); }, std::move(stop));
    }

    // The page numbers of the page requests, in the order they arrived.
    std::vector<int> pageRequests() const {
        std::vector<int> pages;
        for (const auto& request : server.requests())
            if (schemaOf(request) == "page_transcription") pages.push_back(requestedPage(request));
        return pages;
    }
    std::size_t extractionRequests() const {
        const auto requests = server.requests();
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [](const auto& request) {
            return schemaOf(request) == "medical_document";
        }));
    }

    std::string readText(const std::filesystem::path& file) const { return readFile(file).value_or("<missing>"); }

    FakeModelServer::Reply answer(const FakeModelServer::Request& request) {
        if (schemaOf(request) != "page_transcription") {
            std::lock_guard guard(model.lock);
            return FakeModelServer::Reply::structured(model.extraction.toJSON(), model.extractionUsage);
        }
        const int page = requestedPage(request);
        if (model.beforePage) model.beforePage(page);
        const int running = ++model.inFlight;
        int most = model.mostInFlight.load();
        while (running > most && !model.mostInFlight.compare_exchange_weak(most, running)) {
        }
        std::this_thread::sleep_for(model.hold);
        --model.inFlight;
        std::lock_guard guard(model.lock);
        if (const auto reply = model.pageReplies.find(page); reply != model.pageReplies.end()) return reply->second;
        const auto scripted = model.pages.find(page);
        const nlohmann::json body = scripted != model.pages.end()
                                        ? scripted->second
                                        : pageAnswer("sk", "strana " + std::to_string(page), "page " + std::to_string(page));
        return FakeModelServer::Reply::structured(body, model.pageUsage);
    }

    Instant now = localTime(2024, 5, 17, 10, 30);
    TempDir medical;
    Library library{LibraryPaths(medical.path()), false};
    // The server's threads answer from the model until the server is gone: it goes first.
    ScriptedModel model;
    FakeModelServer server;
    Pipeline pipeline{library, settings(), environment()};
    std::vector<std::string> progress;
    int documents = 0;
};

}  // namespace zelt::test
