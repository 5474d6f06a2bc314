/*
 * Turns one office document into UTF-8 text, choosing a reader by the first bytes and, where they
 * match nothing, by the extension. OfficeText::extract opens the file, then hands RTF to richText,
 * zip archives to zippedText and a remaining .doc to convertedWordText, which runs an outside
 * converter. Failures that concern the document go through unreadable, which throws, so the
 * helpers return text or nothing at all. RTF is read through the descriptor that extract opened;
 * the zip and converter paths go by the file's name.
 */
#include "ZeltCore/platform/OfficeText.hpp"

#include "ZeltCore/platform/ChildProcess.hpp"
#include "ZeltCore/platform/OfficeXMLText.hpp"
#include "ZeltCore/platform/RTFText.hpp"
#include "ZeltCore/platform/ZipArchive.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/NotRegularFileError.hpp"
#include "ZeltCore/util/RegularFile.hpp"
#include "ZeltCore/util/Text.hpp"

#include <cerrno>
#include <system_error>

#include <unistd.h>

namespace zelt {
namespace {

[[noreturn]] void unreadable(const std::filesystem::path& file, const std::string& why) {
    throw OfficeTextError(OfficeTextError::Kind::unreadable, file.filename().string() + ": " + why);
}

// The file, which must be a regular one: a named pipe is refused, never waited on.
RegularFile openDocument(const std::filesystem::path& file) {
    try {
        return RegularFile::open(file);
    } catch (const NotRegularFileError&) {
        unreadable(file, "not a regular file");
    } catch (const std::filesystem::filesystem_error& error) {
        unreadable(file, error.code().message());
    }
}

// Up to `count` bytes from `offset` on; fewer where the file ends. Empty when it cannot be read.
std::string bytesAt(const RegularFile& file, std::size_t count, off_t offset = 0) {
    // pread takes its own offset, so the five bytes extract looks at first do not move the place
    // where richText starts. A read may return less than asked or be interrupted by a signal,
    // hence the loop; end of file and an error both just leave a shorter string.
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = ::pread(file.descriptor(), bytes.data() + filled, count - filled,
                                    offset + static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

std::string zippedText(const std::filesystem::path& file) {
    try {
        // The entries choose the parser, not the extension. The OfficeTextError that unreadable
        // throws inside this block is no ZipError, so it leaves with its own message.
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
        // Without the move the whole text would be copied out of the optional.
        return std::move(*text);
    } catch (const ZipError& error) {
        unreadable(file, error.what());
    }
}

std::string richText(const std::filesystem::path& file, const RegularFile& opened) {
    const auto size = static_cast<std::uintmax_t>(opened.size());
    // Checked before bytesAt allocates a buffer of this size.
    if (size > OfficeText::maxRTFBytes) unreadable(file, "too large");
    const std::string bytes = bytesAt(opened, static_cast<std::size_t>(size));
    // The file shrank or a read failed after the size was taken; a partial document is not
    // returned as if it were whole.
    if (bytes.size() != size) unreadable(file, "read failed");
    std::optional<std::string> text = rtfText(bytes);
    if (!text) unreadable(file, "damaged RTF");
    return std::move(*text);
}

std::string convertedWordText(const std::filesystem::path& file, const OfficeText::Options& options,
                              std::stop_token stop) {
    std::filesystem::path converter = options.docConverter;
    if (converter.empty()) converter = ChildProcess::findOnPath("antiword");
    // Unsupported, not unreadable: nothing has been learned about the file itself.
    if (converter.empty()) throw OfficeTextError(OfficeTextError::Kind::unsupported, "no converter for .doc files");

    ChildProcess::Limits limits;
    limits.time = options.timeLimit;
    limits.outputBytes = OfficeText::maxTextBytes;
    // An absolute path: a name starting with "-" must not read as an option.
    const ChildProcess::Result result = ChildProcess::run(
        converter, {"-m", "UTF-8.txt", "-w", "0", std::filesystem::absolute(file).string()}, limits, stop);
    // Each outcome but exited throws, so the exit status below is looked at only for a converter
    // that ended by itself. Cancellation leaves as Cancelled, so a stopped run is not taken for a
    // bad document.
    switch (result.outcome) {
        case ChildProcess::Outcome::exited: break;
        case ChildProcess::Outcome::cancelled: throw Cancelled();
        case ChildProcess::Outcome::timedOut: unreadable(file, "the converter took too long");
        case ChildProcess::Outcome::tooMuchOutput: unreadable(file, "the converter's output is too large");
        case ChildProcess::Outcome::signalled: unreadable(file, "the converter crashed");
    }
    if (result.exitStatus != 0) unreadable(file, "the converter failed");
    // docConverter may name any program, while extract promises UTF-8.
    if (!text::isValidUTF8(result.output)) unreadable(file, "the converter's output is not UTF-8");
    return result.output;
}

}  // namespace

std::string OfficeText::extract(const std::filesystem::path& file, const Options& options, std::stop_token stop) {
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    extension = text::lower(extension);

    const RegularFile opened = openDocument(file);
    // The content decides where it is clear: RTF and zip files are often named after another format.
    const std::string start = bytesAt(opened, 5);
    // An empty file gives an empty start, which matches neither signature and falls through to the
    // extension.
    if (start == "{\\rtf") return richText(file, opened);
    if (start.substr(0, 4) == "PK\x03\x04") return zippedText(file);
    // Content with a known signature has returned above, so only the name still claims one of
    // these formats.
    if (extension == "docx" || extension == "odt" || extension == "rtf") unreadable(file, "not a " + extension + " file");
    // Only the converter can be cancelled; the in-process readers do not get the stop token.
    if (extension == "doc") return convertedWordText(file, options, std::move(stop));
    throw OfficeTextError(OfficeTextError::Kind::unsupported, "no reader for ." + extension + " files");
}

}  // namespace zelt
