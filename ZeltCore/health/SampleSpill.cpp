/*
 * Writes sample rows to an unlinked scratch file and reads them back in the same order. The calls
 * run write for each row, then rewind once, then read until it answers false. Rows are stored in
 * the machine's own byte order, since only this process ever reads them. write and read must name
 * the fields in the same order and widths, as nothing in the file marks where a field begins.
 */
#include "ZeltCore/health/SampleSpill.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "ZeltCore/health/ImportState.hpp"

namespace zelt::health {
namespace {

namespace fs = std::filesystem;

// A read that ends early need not set errno, so EIO stands in for a zero.
[[noreturn]] void fail(const char* what, const fs::path& folder) {
    throw fs::filesystem_error(what, folder, std::error_code(errno ? errno : EIO, std::generic_category()));
}

}  // namespace

SampleSpill::SampleSpill(const fs::path& folder) : folder_(folder) {
    // mkstemp writes the chosen name over the X's, so it needs a string of its own, which unlink
    // then uses.
    std::string pattern = (folder / ".health-import-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());  // mode 0600
    if (fd < 0) fail("Cannot create a scratch file", folder);
    ::unlink(pattern.c_str());
    file_ = ::fdopen(fd, "w+b");
    if (!file_) {
        ::close(fd);
        fail("Cannot open a scratch file", folder);
    }
}

SampleSpill::~SampleSpill() {
    if (file_) std::fclose(file_);
}

void SampleSpill::write(const SampleRow& row) {
    std::string bytes;
    const auto number = [&](auto value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); };
    const auto text = [&](std::string_view value) {
        number(static_cast<std::uint64_t>(value.size()));
        bytes.append(value);
    };
    number(row.key);
    // Bit 0 marks a value and bit 1 a text, so a missing one stays apart from 0 or "". A category
    // row without a number writes 2.
    number(static_cast<std::uint8_t>((row.value ? 1 : 0) | (row.text ? 2 : 0)));
    number(row.value.value_or(0));
    text(row.type);
    text(row.source);
    text(row.start);
    text(row.end);
    text(row.text.value_or(""));
    text(row.unit);
    number(static_cast<std::uint64_t>(row.metadata.size()));
    for (const auto& [key, value] : row.metadata) {
        text(key);
        text(value);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("Cannot write a scratch file", folder_);
    ++written_;
}

void SampleSpill::rewind() {
    // A stream open for both must be flushed or repositioned between writing and reading; the
    // flush also brings out a late write error.
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) fail("Cannot read a scratch file", folder_);
}

bool SampleSpill::read(SampleRow& row, ImportState& state) {
    const auto number = [&](auto& value) {
        if (std::fread(&value, sizeof value, 1, file_) != 1) fail("Cannot read a scratch file", folder_);
    };
    const auto text = [&]() -> const std::string& {
        std::uint64_t size = 0;
        number(size);
        text_.resize(size);
        if (size && std::fread(text_.data(), 1, size, file_) != size) fail("Cannot read a scratch file", folder_);
        return text_;
    };
    // Looks one byte ahead, because the end of the file is expected only between rows; inside a
    // row a short read throws.
    const int first = std::fgetc(file_);
    if (first == EOF) return false;
    std::ungetc(first, file_);

    std::uint8_t flags = 0;
    double value = 0;
    number(row.key);
    number(flags);
    number(value);
    row.value = (flags & 1) ? std::optional<double>(value) : std::nullopt;
    // Each text() call overwrites text_, so a view must come from the interned copy and not from
    // text_.
    row.type = state.intern(text());
    row.source = state.intern(text());
    row.start = text();
    row.end = text();
    const std::string_view category = state.intern(text());
    row.text = (flags & 2) ? std::optional<std::string_view>(category) : std::nullopt;
    row.unit = state.intern(text());
    std::uint64_t entries = 0;
    number(entries);
    row.metadata.clear();
    for (std::uint64_t i = 0; i < entries; ++i) {
        // Copied before the next text() call replaces it with the value.
        std::string key = text();
        row.metadata[std::move(key)] = text();
    }
    return true;
}

}  // namespace zelt::health
