#include "ZeltCore/store/RollbackJournal.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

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
// SQLite reads a journal's first header only where the file holds a sector of its own (512 bytes
// here) from its start.
constexpr std::uint64_t readersSector = 512;
// The longest super-journal name any file system here takes: SQLite reads none longer.
constexpr std::uint32_t longestName = 4096;
// Only this much of a super-journal's name goes to the log.
constexpr std::size_t namedLimit = 512;

std::string count(std::uint64_t value) { return numbers::integer(static_cast<std::int64_t>(value)); }

bool powerOfTwoIn(std::uint32_t value, std::uint32_t least, std::uint32_t most) {
    return value >= least && value <= most && (value & (value - 1)) == 0;
}

bool zeros(std::string_view bytes) { return bytes.find_first_not_of('\0') == std::string_view::npos; }

// The name a journal gives its super-journal, read from its end as SQLite reads it (the name,
// its length, the sum of its bytes, the mark); none where its end is no such record, or its sum
// does not hold or it begins with a zero byte, which SQLite takes for none.
std::optional<std::string> superJournal(const FileBytes& journal) {
    const std::uint64_t size = journal.size();
    if (size < 16) return std::nullopt;
    const std::string end = journal.at(size - 16, 16);
    if (end.size() < 16 || end.substr(8) != journalMark) return std::nullopt;
    const std::uint32_t length = FileBytes::numberIn(end, 0);
    if (length == 0 || length > size - 16 || length > longestName) return std::nullopt;
    const std::string name = journal.at(size - 16 - length, length);
    // SQLite adds the bytes as its own `char` holds them.
    std::uint32_t sum = 0;
    for (const char c : name) sum += static_cast<std::uint32_t>(static_cast<int>(c));
    if (name.size() < length || sum != FileBytes::numberIn(end, 4) || name[0] == '\0') return std::nullopt;
    return text::toValidUTF8(name.substr(0, std::min(name.find('\0'), namedLimit)));
}

// The page and sector sizes a first header gives, where SQLite would read them: the page size 0
// (from writers older than any Zelt) stands for the database's. Why SQLite plays none of the
// journal back: none where it reads the header.
std::optional<std::string> sizesUnread(const std::string& header, const std::optional<DatabaseFileHeader>& database,
                                       std::uint32_t& pageSize, std::uint32_t& sectorSize) {
    sectorSize = FileBytes::numberIn(header, 20);
    pageSize = FileBytes::numberIn(header, 24);
    if (pageSize == 0 && database) pageSize = database->pageSize;
    if (!powerOfTwoIn(sectorSize, 32, 65536) || !powerOfTwoIn(pageSize, 512, 65536))
        return std::string("its header gives no page or sector size that SQLite writes");
    return std::nullopt;
}

// One journal read beside its database, with the page and sector sizes of its first header.
class JournalReading final {
public:
    JournalReading(const FileBytes& journal, const FileBytes& database, std::uint32_t pageSize,
                   std::uint32_t sectorSize)
        : journal_(journal), database_(database), pageSize_(pageSize), sectorSize_(sectorSize) {}

    // The pages the database file holds now, of the journal's size (a last page cut short counted).
    std::uint64_t databasePages() const { return (database_.size() + pageSize_ - 1) / pageSize_; }

    // The journal as SQLite plays it back when it takes it for one to play back: part after part,
    // each from a header with the mark at a sector's start, its pages as many as the header
    // counts; a page of the database that did not yet exist when the write began is passed over
    // unread. Where a header lacks the mark or no longer fits, SQLite's reading ends, whatever
    // follows. Why what it plays back, or the changes past its end, are damage; none where
    // SQLite may play it back.
    std::optional<std::string> playedBack() const {
        const std::string first = journal_.at(0, headerFields);
        const std::uint32_t pagesBefore = FileBytes::numberIn(first, 16);
        std::vector<std::uint32_t> pastTheEnd;
        std::optional<Part> last;
        std::uint64_t at = 0;
        for (std::uint64_t number = 1;; ++number) {
            const std::string header = at + sectorSize_ <= size() ? journal_.at(at, headerFields) : std::string();
            if (!header.starts_with(journalMark)) {
                if (std::optional<std::string> changed = changedPastTheEnd(at, last, first)) return changed;
                return grown(pagesBefore, std::move(pastTheEnd));
            }
            const Part part{FileBytes::numberIn(header, 12), at + sectorSize_, FileBytes::numberIn(header, 8)};
            const std::uint64_t held = (size() - part.first) / recordSize();
            std::uint64_t pages = part.promised;
            if (part.promised == countFromSize) {
                if ((size() - part.first) % recordSize() != 0)
                    return std::string("it ends within a page, where its header has its pages counted from its size");
                pages = held;
            } else if (held < pages) {
                return "it holds " + count(held) + " of the " + count(pages) + " pages its part " + count(number) +
                       " promises";
            }
            for (std::uint64_t i = 0; i < pages; ++i) {
                const std::uint64_t recordAt = part.first + i * recordSize();
                const std::uint32_t page = FileBytes::numberIn(journal_.at(recordAt, 4), 0);
                if (page != 0 && page != lockPage() && page > pagesBefore) continue;
                if (!pageAt(recordAt, part.nonce)) {
                    if (part.promised == countFromSize) return "its page " + count(i + 1) + " is damaged";
                    return "page " + count(i + 1) + " of the " + count(pages) + " its part " + count(number) +
                           " promises is damaged";
                }
                if (page > databasePages()) pastTheEnd.push_back(page);
            }
            last = part;
            const std::uint64_t end = part.first + pages * recordSize();
            at = (end + sectorSize_ - 1) / sectorSize_ * sectorSize_;
        }
    }

    // Why the pages from `at` to the end of the journal, which it keeps but does not promise to
    // play back, show a database that already holds their changes; none where it holds none.
    // Only a page whose checksum holds with `nonce`, that of the header it follows, counts: any
    // other is not this write's.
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
    // A part SQLite reads: its header's nonce, where its pages begin and the count its header gives.
    struct Part {
        std::uint32_t nonce = 0;
        std::uint64_t first = 0;
        std::uint32_t promised = 0;
    };

    std::uint64_t size() const { return journal_.size(); }
    std::uint64_t recordSize() const { return pageSize_ + 8ULL; }
    // The page of SQLite's lock bytes, which no journal holds; SQLite ends the pages at it as at
    // page 0.
    std::uint32_t lockPage() const { return 0x40000000U / pageSize_ + 1; }

    // The page at `at` where it is whole, names a page SQLite plays back and its checksum holds.
    std::optional<Record> pageAt(std::uint64_t at, std::uint32_t nonce) const {
        std::string bytes = journal_.at(at, recordSize());
        if (bytes.size() < recordSize()) return std::nullopt;
        const std::uint32_t page = FileBytes::numberIn(bytes, 0);
        if (page == 0 || page == lockPage()) return std::nullopt;
        // SQLite's checksum: one byte in every 200 of the page, from its end, added to the nonce.
        std::uint32_t sum = nonce;
        for (std::int64_t i = static_cast<std::int64_t>(pageSize_) - 200; i > 0; i -= 200)
            sum += static_cast<unsigned char>(bytes[4 + static_cast<std::size_t>(i)]);
        if (sum != FileBytes::numberIn(bytes, 4 + pageSize_)) return std::nullopt;
        return Record{page, bytes.substr(4, pageSize_)};
    }

    // Why the changes past SQLite's end of the journal at `at` are damage: the pages of a part
    // whose header promised none (SQLite looks for the next header right after it), or of a part
    // whose header the writer wrote but had not synced (its mark and count still zeros, the rest
    // as the first header gives it), which the database already holds. What else lies there
    // (what an earlier writer left in the file SQLite reuses) is not this write's.
    std::optional<std::string> changedPastTheEnd(std::uint64_t at, const std::optional<Part>& last,
                                                 const std::string& first) const {
        if (last && last->promised == 0 && last->first == at) {
            if (std::optional<std::string> changed = unpromisedChanged(at, last->nonce)) return changed;
        }
        const std::string header = journal_.at(at, headerFields);
        if (header.size() < headerFields || !zeros(std::string_view(header).substr(0, 12)) ||
            header.substr(16) != first.substr(16))
            return std::nullopt;
        return unpromisedChanged(at + sectorSize_, FileBytes::numberIn(header, 12));
    }

    // Why the size SQLite gives the file as it plays the journal back, the database's pages when
    // the write began, is more than the database and the pages played back past its end account
    // for: SQLite would make the file that long, what lies between of nothing.
    std::optional<std::string> grown(std::uint32_t pagesBefore, std::vector<std::uint32_t> pastTheEnd) const {
        if (pagesBefore <= databasePages()) return std::nullopt;
        std::sort(pastTheEnd.begin(), pastTheEnd.end());
        pastTheEnd.erase(std::unique(pastTheEnd.begin(), pastTheEnd.end()), pastTheEnd.end());
        std::uint64_t missing = pagesBefore - databasePages();
        if (lockPage() > databasePages() && lockPage() <= pagesBefore) --missing;
        if (pastTheEnd.size() >= missing) return std::nullopt;
        return "its header gives the database " + count(pagesBefore) + " pages when the write began, though it holds " +
               count(databasePages()) + " and the journal restores " + count(pastTheEnd.size()) +
               " of the pages past its end";
    }

    const FileBytes& journal_;
    const FileBytes& database_;
    std::uint32_t pageSize_;
    std::uint32_t sectorSize_;
};

// A journal SQLite takes for one to play back.
std::optional<std::string> hotDamage(const FileBytes& journal, const FileBytes& database,
                                     const std::optional<DatabaseFileHeader>& header) {
    // SQLite deletes the super-journal once it has read the journal, whatever it played back.
    if (const std::optional<std::string> named = superJournal(journal)) {
        return "it names a super-journal, which SQLite deletes once it has played the journal back: " + *named;
    }
    const std::string first = journal.at(0, headerFields);
    std::uint32_t pageSize = 0;
    std::uint32_t sectorSize = 0;
    std::optional<std::string> unread;
    if (!first.starts_with(journalMark)) {
        unread = "it lacks the mark SQLite writes at its start";
    } else if (first.size() < headerFields) {
        unread = "it is cut short within its header";
    } else if (!header && FileBytes::numberIn(first, 24) == 0) {
        // SQLite would play it back by pages of a size that nothing here gives.
        return std::string("its header gives no page size, and the database's header cannot be read");
    } else if (std::optional<std::string> sizes = sizesUnread(first, header, pageSize, sectorSize)) {
        unread = sizes;
    } else if (journal.size() < readersSector) {
        unread = "it is cut short within its header";
    } else if (journal.size() < sectorSize) {
        // SQLite reads this header, sets the file to the pages it gives and plays nothing back,
        // whatever the database's header holds: a file that had none becomes as long as it says.
        return "it ends within its first sector, of " + count(sectorSize) +
               " bytes as its header gives it, where SQLite would set the database to " +
               count(FileBytes::numberIn(first, 16)) + " pages and play nothing back";
    }
    // SQLite plays none of such a journal back and deletes it, losing what it held; beside a
    // database whose header cannot be read, SQLite then refuses that database itself.
    if (unread) return header ? unread : std::nullopt;
    // Played back by the pages its own header gives, whatever the database's header says: a
    // write that changed the page size (a VACUUM) leaves the database's header at the new size.
    return JournalReading(journal, database, pageSize, sectorSize).playedBack();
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
        if (!sizesUnread(first, header, pageSize, sectorSize)) {
            const JournalReading reading(journal, database, pageSize, sectorSize);
            // Nothing synced: the database has not been written since the write began.
            const std::uint32_t began = FileBytes::numberIn(first, 16);
            if (reading.databasePages() != began) {
                return "the database holds " + count(reading.databasePages()) + " pages, not the " + count(began) +
                       " it held when the journal began, though the journal promises nothing to play back";
            }
            return reading.unpromisedChanged(sectorSize, FileBytes::numberIn(first, 12));
        }
    }
    if (journal.zeroFrom(0)) return std::nullopt;
    return std::string("it begins with zeros where SQLite writes its mark, and its header is not one SQLite writes");
}

// A journal beside a database file of no bytes, which SQLite deletes unplayed as that of a
// database of no pages: damage, unless it holds nothing of the database (zeros alone, or its
// header gives the database no pages when the write began, as a new database's first write
// leaves it).
std::optional<std::string> besideAnEmptyFile(const FileBytes& journal) {
    if (journal.zeroFrom(0)) return std::nullopt;
    const std::string first = journal.at(0, headerFields);
    if (first.size() == headerFields && FileBytes::numberIn(first, 16) == 0) return std::nullopt;
    if (first.size() < headerFields) return std::string("the database file is empty, and the journal beside it is not");
    return "the database file is empty, though the journal's header gives it " + count(FileBytes::numberIn(first, 16)) +
           " pages when the write began";
}

}  // namespace

std::optional<std::string> RollbackJournal::damage(const fs::path& database, bool hot) {
    const std::optional<FileBytes> journal = FileBytes::tryOpen(fs::path(database.string() + "-journal"));
    if (!journal || journal->size() == 0) return std::nullopt;
    const std::optional<FileBytes> databaseFile = FileBytes::tryOpen(database);
    if (!databaseFile) return std::nullopt;
    // SQLite plays a journal back before it reads the database's header, which the journal may be
    // what restores: beside a header that cannot be read, the journal is judged by its own.
    const std::optional<DatabaseFileHeader> header = DatabaseFileHeader::of(*databaseFile);
    const std::string before = journal->at(0, headerFields);
    if (before.empty()) return std::nullopt;
    std::optional<std::string> damage;
    if (databaseFile->size() == 0) {
        damage = besideAnEmptyFile(*journal);
    } else if (before[0] != '\0') {
        // SQLite plays back a journal whose first byte is not zero, unless a writer holds the
        // database: then the journal is that writer's, at work.
        if (!hot) return std::nullopt;
        damage = hotDamage(*journal, *databaseFile, header);
    } else {
        // Beside a database whose header cannot be read, SQLite refuses the database itself.
        if (!header) return std::nullopt;
        damage = passedOverDamage(*journal, *databaseFile, *header);
    }
    // A writer at work syncs the journal (its header changes) before it writes into the database,
    // and adds pages to it; one that plays a journal back deletes it: a journal that changed while
    // it was read, or is no longer there, is a writer's.
    if (damage &&
        (journal->at(0, headerFields) != before || journal->sizeNow() != journal->size() || !journal->stillAtItsName()))
        return std::nullopt;
    return damage;
}

}  // namespace zelt
