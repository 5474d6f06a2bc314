#include "ZeltCore/store/RollbackJournal.hpp"

#include <cstdint>
#include <string_view>

#include "ZeltCore/store/DatabaseFileHeader.hpp"
#include "ZeltCore/store/FileBytes.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "ZeltCore/util/Text.hpp"

namespace zelt {

namespace fs = std::filesystem;

namespace {

// What SQLite writes at the start of each part of a journal once it has synced the part's count.
constexpr std::string_view journalMark("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
// A part's count that tells SQLite to take the pages from the file's size (a writer that never
// syncs).
constexpr std::uint32_t countFromSize = 0xFFFFFFFF;
// The header's fields: the mark, the count, the checksum's start, the database's pages when the
// write began, the sector size and the page size.
constexpr std::size_t headerFields = 28;
// The longest super-journal name SQLite reads; only a part of a longer one goes to the log.
constexpr std::size_t namedLimit = 512;

std::string count(std::uint64_t value) { return numbers::integer(static_cast<std::int64_t>(value)); }

bool powerOfTwoIn(std::uint32_t value, std::uint32_t least, std::uint32_t most) {
    return value >= least && value <= most && (value & (value - 1)) == 0;
}

bool zeros(std::string_view bytes) { return bytes.find_first_not_of('\0') == std::string_view::npos; }

// The name a journal gives its super-journal, read from its end as SQLite reads it (the name,
// its length, its checksum, the mark); none where its end is no such record.
std::optional<std::string> superJournal(const FileBytes& journal) {
    const std::uint64_t size = journal.size();
    if (size < 16) return std::nullopt;
    const std::string end = journal.at(size - 16, 16);
    if (end.size() < 16 || end.substr(8) != journalMark) return std::nullopt;
    const std::uint32_t length = FileBytes::numberIn(end, 0);
    if (length == 0 || length > size - 16) return std::nullopt;
    const std::size_t shown = length < namedLimit ? length : namedLimit;
    return text::toValidUTF8(journal.at(size - 16 - length, shown));
}

// One journal read beside its database, with the page and sector sizes of its first header.
class JournalReading final {
public:
    JournalReading(const FileBytes& journal, const FileBytes& database, std::uint32_t pageSize,
                   std::uint32_t sectorSize)
        : journal_(journal), database_(database), pageSize_(pageSize), sectorSize_(sectorSize) {}

    // The parts SQLite plays back from the start of a journal it takes for one to play back:
    // why they are damage, or none.
    std::optional<std::string> parts() const {
        std::uint64_t at = 0;
        for (std::uint64_t part = 1;; ++part) {
            // A header that does not fit begins a part that was never synced: nothing in it
            // was promised.
            if (at + sectorSize_ > size()) {
                if (at == 0) return "it is cut short within its header";
                return std::nullopt;
            }
            const std::string header = journal_.at(at, headerFields);
            const std::uint32_t nonce = header.size() >= 16 ? FileBytes::numberIn(header, 12) : 0;
            if (!header.starts_with(journalMark)) {
                if (at == 0) return std::string("it lacks the mark SQLite writes at its start");
                // The header of a part not yet synced: SQLite writes its mark and count as zeros.
                if (zeros(std::string_view(header).substr(0, 12))) return unpromisedChanged(at + sectorSize_, nonce);
                return "it lacks the mark SQLite writes where its part " + count(part) + " begins";
            }
            const std::uint32_t promised = FileBytes::numberIn(header, 8);
            const std::uint64_t first = at + sectorSize_;
            if (promised == countFromSize) return pagesToTheEnd(first, nonce);
            if (promised == 0) {
                // SQLite looks for the next part right after this header.
                if (journal_.at(first, journalMark.size()) == journalMark) {
                    at = first;
                    continue;
                }
                return unpromisedChanged(first, nonce);
            }
            const std::uint64_t held = (size() - first) / recordSize();
            if (held < promised) {
                return "it holds " + count(held) + " of the " + count(promised) + " pages its part " + count(part) +
                       " promises";
            }
            for (std::uint32_t page = 0; page < promised; ++page) {
                if (!pageAt(first + page * recordSize(), nonce)) {
                    return "page " + count(page + 1) + " of the " + count(promised) + " its part " + count(part) +
                           " promises is damaged";
                }
            }
            const std::uint64_t end = first + promised * recordSize();
            at = (end + sectorSize_ - 1) / sectorSize_ * sectorSize_;
        }
    }

    // Why the pages from `at` to the end of the journal, which it keeps but does not promise to
    // play back, show a database that already holds their changes; none where it holds none.
    std::optional<std::string> unpromisedChanged(std::uint64_t at, std::uint32_t nonce) const {
        for (; at + recordSize() <= size(); at += recordSize()) {
            const std::optional<Record> record = pageAt(at, nonce);
            // What follows a page that does not hold was never written whole.
            if (!record) return std::nullopt;
            if (record->page > database_.size() / pageSize_) continue;
            const std::string now = database_.at(static_cast<std::uint64_t>(record->page - 1) * pageSize_, pageSize_);
            if (now != record->content) {
                return "the database already holds a change to its page " + count(record->page) +
                       ", which the journal keeps but does not promise to play back";
            }
        }
        return std::nullopt;
    }

private:
    struct Record {
        std::uint32_t page = 0;
        std::string content;
    };

    std::uint64_t size() const { return journal_.size(); }
    std::uint64_t recordSize() const { return pageSize_ + 8ULL; }

    // The page at `at` where it is whole, names a page SQLite plays back and its checksum holds.
    std::optional<Record> pageAt(std::uint64_t at, std::uint32_t nonce) const {
        std::string bytes = journal_.at(at, recordSize());
        if (bytes.size() < recordSize()) return std::nullopt;
        const std::uint32_t page = FileBytes::numberIn(bytes, 0);
        // SQLite's page of the lock bytes ends the pages as page 0 does.
        if (page == 0 || page == 0x40000000U / pageSize_ + 1) return std::nullopt;
        // SQLite's checksum: one byte in every 200 of the page, from its end, added to the nonce.
        std::uint32_t sum = nonce;
        for (std::int64_t i = static_cast<std::int64_t>(pageSize_) - 200; i > 0; i -= 200)
            sum += static_cast<unsigned char>(bytes[4 + static_cast<std::size_t>(i)]);
        if (sum != FileBytes::numberIn(bytes, 4 + pageSize_)) return std::nullopt;
        return Record{page, bytes.substr(4, pageSize_)};
    }

    // A part whose pages SQLite takes from the file's size: every one of them whole and sound.
    std::optional<std::string> pagesToTheEnd(std::uint64_t first, std::uint32_t nonce) const {
        if ((size() - first) % recordSize() != 0)
            return std::string("it ends within a page, where its header has its pages counted from its size");
        for (std::uint64_t at = first; at < size(); at += recordSize()) {
            if (!pageAt(at, nonce)) return "its page " + count((at - first) / recordSize() + 1) + " is damaged";
        }
        return std::nullopt;
    }

    const FileBytes& journal_;
    const FileBytes& database_;
    std::uint32_t pageSize_;
    std::uint32_t sectorSize_;
};

// The sizes a first header gives, where SQLite would read them: the page size (0 from writers
// older than any Zelt stands for the database's) and the sector size.
std::optional<std::string> sizesRefused(const std::string& header, std::uint32_t databasePageSize,
                                        std::uint32_t& pageSize, std::uint32_t& sectorSize) {
    sectorSize = FileBytes::numberIn(header, 20);
    pageSize = FileBytes::numberIn(header, 24);
    if (pageSize == 0) pageSize = databasePageSize;
    if (!powerOfTwoIn(sectorSize, 32, 65536) || !powerOfTwoIn(pageSize, 512, 65536))
        return std::string("its header gives no page or sector size that SQLite writes");
    if (pageSize != databasePageSize) {
        return "its pages are " + count(pageSize) + " bytes long, the database's " + count(databasePageSize);
    }
    return std::nullopt;
}

// A journal SQLite takes for one to play back.
std::optional<std::string> hotDamage(const FileBytes& journal, const FileBytes& database,
                                     const DatabaseFileHeader& header) {
    if (const std::optional<std::string> named = superJournal(journal)) {
        return "it names a super-journal, which SQLite deletes once it has played the journal back: " + *named;
    }
    const std::string first = journal.at(0, headerFields);
    if (!first.starts_with(journalMark)) return std::string("it lacks the mark SQLite writes at its start");
    if (first.size() < headerFields) return std::string("it is cut short within its header");
    std::uint32_t pageSize = 0;
    std::uint32_t sectorSize = 0;
    if (std::optional<std::string> refused = sizesRefused(first, header.pageSize, pageSize, sectorSize)) return refused;
    return JournalReading(journal, database, pageSize, sectorSize).parts();
}

// A journal SQLite passes over for its zero first byte: a writer's that has synced nothing yet,
// whose changes are then all still to be written into the database, or what is left of a header
// that was zeroed or lost.
std::optional<std::string> passedOverDamage(const FileBytes& journal, const FileBytes& database,
                                            const DatabaseFileHeader& header) {
    const std::string first = journal.at(0, headerFields);
    if (first.size() == headerFields && zeros(std::string_view(first).substr(0, 12))) {
        std::uint32_t pageSize = 0;
        std::uint32_t sectorSize = 0;
        if (!sizesRefused(first, header.pageSize, pageSize, sectorSize)) {
            // Nothing synced: the database has not been written since the write began.
            const std::uint32_t began = FileBytes::numberIn(first, 16);
            if (header.pages != began) {
                return "the database holds " + count(header.pages) + " pages, not the " + count(began) +
                       " it held when the journal began, though the journal promises nothing to play back";
            }
            return JournalReading(journal, database, pageSize, sectorSize)
                .unpromisedChanged(sectorSize, FileBytes::numberIn(first, 12));
        }
    }
    if (journal.zeroFrom(0)) return std::nullopt;
    return std::string("it begins with zeros where SQLite writes its mark, and its header is not one SQLite writes");
}

}  // namespace

std::optional<std::string> RollbackJournal::damage(const fs::path& database, bool hot) {
    const std::optional<FileBytes> journal = FileBytes::tryOpen(fs::path(database.string() + "-journal"));
    if (!journal || journal->size() == 0) return std::nullopt;
    const std::optional<FileBytes> databaseFile = FileBytes::tryOpen(database);
    if (!databaseFile) return std::nullopt;
    // A database SQLite does not read is refused by SQLite itself, whatever lies beside it.
    const std::optional<DatabaseFileHeader> header = DatabaseFileHeader::of(*databaseFile);
    if (!header) return std::nullopt;
    const std::string before = journal->at(0, headerFields);
    if (before.empty()) return std::nullopt;
    // SQLite plays back a journal whose first byte is not zero, unless a writer holds the
    // database: then the journal is that writer's, at work.
    if (before[0] != '\0') {
        if (!hot) return std::nullopt;
        return hotDamage(*journal, *databaseFile, *header);
    }
    std::optional<std::string> damage = passedOverDamage(*journal, *databaseFile, *header);
    // A writer at work syncs the journal (its header changes) before it writes into the database,
    // and adds pages to it: one that changed while it was read is its writer's.
    if (damage && (journal->at(0, headerFields) != before || journal->sizeNow() != journal->size()))
        return std::nullopt;
    return damage;
}

}  // namespace zelt
