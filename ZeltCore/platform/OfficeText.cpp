#include "ZeltCore/platform/OfficeText.hpp"

#include "ZeltCore/platform/ChildProcess.hpp"
#include "ZeltCore/platform/OfficeXMLText.hpp"
#include "ZeltCore/platform/RTFText.hpp"
#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Text.hpp"

#include <fstream>
#include <iterator>

namespace zelt {
namespace {

[[noreturn]] void unreadable(const std::filesystem::path& file, const std::string& why) {
    throw OfficeTextError(OfficeTextError::Kind::unreadable, file.filename().string() + ": " + why);
}

// The first bytes of the file; empty when it cannot be read.
std::string head(const std::filesystem::path& file, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

std::string zippedText(const std::filesystem::path& file) {
    try {
        const ZipArchive archive(file);
        std::optional<std::string> text;
        if (archive.contains("word/document.xml")) {
            text = wordprocessingText(archive.read("word/document.xml", OfficeText::maxTextBytes));
        } else if (archive.contains("content.xml")) {
            text = openDocumentText(archive.read("content.xml", OfficeText::maxTextBytes));
        } else {
            unreadable(file, "no document text in the archive");
        }
        if (!text) unreadable(file, "damaged document XML");
        return std::move(*text);
    } catch (const ZipError& error) {
        unreadable(file, error.what());
    }
}

std::string richText(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) unreadable(file, error.message());
    if (size > OfficeText::maxRTFBytes) unreadable(file, "too large");
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) unreadable(file, "read failed");
    std::optional<std::string> text = rtfText(bytes);
    if (!text) unreadable(file, "damaged RTF");
    return std::move(*text);
}

std::string convertedWordText(const std::filesystem::path& file, const OfficeText::Options& options,
                              std::stop_token stop) {
    std::filesystem::path converter = options.docConverter;
    if (converter.empty()) converter = ChildProcess::findOnPath("antiword");
    if (converter.empty()) throw OfficeTextError(OfficeTextError::Kind::unsupported, "no converter for .doc files");

    ChildProcess::Limits limits;
    limits.time = options.timeLimit;
    limits.outputBytes = OfficeText::maxTextBytes;
    // An absolute path: a name starting with "-" must not read as an option.
    const ChildProcess::Result result = ChildProcess::run(
        converter, {"-m", "UTF-8.txt", "-w", "0", std::filesystem::absolute(file).string()}, limits, stop);
    switch (result.outcome) {
        case ChildProcess::Outcome::exited: break;
        case ChildProcess::Outcome::cancelled: throw Cancelled();
        case ChildProcess::Outcome::timedOut: unreadable(file, "the converter took too long");
        case ChildProcess::Outcome::tooMuchOutput: unreadable(file, "the converter's output is too large");
        case ChildProcess::Outcome::signalled: unreadable(file, "the converter crashed");
    }
    if (result.exitStatus != 0) unreadable(file, "the converter failed");
    if (!text::isValidUTF8(result.output)) unreadable(file, "the converter's output is not UTF-8");
    return result.output;
}

}  // namespace

std::string OfficeText::extract(const std::filesystem::path& file, const Options& options, std::stop_token stop) {
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    extension = text::lower(extension);

    // The content decides where it is clear: RTF and zip files are often named after another format.
    const std::string start = head(file, 5);
    if (start == "{\\rtf") return richText(file);
    if (start.substr(0, 4) == "PK\x03\x04") return zippedText(file);
    if (extension == "docx" || extension == "odt" || extension == "rtf") unreadable(file, "not a " + extension + " file");
    if (extension == "doc") return convertedWordText(file, options, std::move(stop));
    throw OfficeTextError(OfficeTextError::Kind::unsupported, "no reader for ." + extension + " files");
}

}  // namespace zelt
