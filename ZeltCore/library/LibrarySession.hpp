#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ZeltCore/library/LibraryLock.hpp"

namespace zelt {

class Library;
class LibraryPaths;
class ReaderPool;

// The open library of the application: the writing Library and, beside it, a read-only one
// whose connection the model's reload reads through (so a long write never holds up a read),
// and a pool of read-only libraries that the screens lease for their loads (ReaderPool).
//
// Ownership and threads: always held by std::shared_ptr (`open`). Whoever runs work on
// another thread gets a copy of that pointer (or of `writerRef`/`readerRef`, which share its
// ownership), so the session and both its libraries live until the last job that uses them
// has ended, even when the application has meanwhile opened another folder. The session
// itself never changes after it is made; what its libraries share between threads is
// described in Library.hpp, what the pool shares in ReaderPool.hpp. A lease of the pool does
// not keep the session alive: the borrower holds the session for as long as it reads.
//
// A session holds the library's lock (LibraryLock) for its whole life, so that a run that must
// not write beside another Zelt sees that this one has the library open: shared, or alone in
// the session of a run that found the library alone and stays its one user (openAlone).
class LibrarySession final : public std::enable_shared_from_this<LibrarySession> {
public:
    // Opens the writing library (creating, migrating and finishing a cut-off rebuild), then a
    // read-only one restricted to queries; when the read-only one cannot be opened, the writing
    // one serves the reads too. The library's data folder is made where it is missing; then
    // the open waits while a run that found the library alone brings it up to date
    // (LibraryLock), and throws Cancelled when `stop` is requested meanwhile; `waiting` is
    // called once, on the caller's thread, when the open has to wait so. Throws the writing
    // library's errors.
    static std::shared_ptr<LibrarySession> open(const LibraryPaths& paths, std::stop_token stop = {},
                                                const std::function<void()>& waiting = {});
    // For a run that found the library alone and stays its one user while the session lives (a
    // picture's run): `lock` is the library's lock, held alone. The library is opened as `open`
    // opens it, and the lock stays held alone, so that every other open waits (as it waits for
    // a run that brings the library up to date) until the session ends, whatever the run
    // writes meanwhile: leftovers, a scan, an import.
    static std::shared_ptr<LibrarySession> openAlone(const LibraryPaths& paths, LibraryLock lock);
    // What a run that only reads takes from the library: the database file as it is (a
    // backup's snapshot), or what the index lists (a summary), which has to list the documents
    // whose records are in the folder.
    enum class Reads { databaseFile, index };
    // What a run that only reads did to the library first: nothing, the open Zelt's open makes
    // with its scan, or that open with the whole index rebuilt from the record files (an index
    // that listed no document, or whose rebuild had been cut off), after which what lives only
    // in the database may be missing.
    enum class BroughtUp { no, scanned, rebuilt };
    // For a run that must not write beside another Zelt (the unattended commands, a picture
    // beside another Zelt), and that reads only: `lock` is the library's lock, held alone when
    // that run found no other process with the library open, or none where there is no lock
    // to hold (a read-only drive). Held alone and writable, a run that reads the index first
    // opens the library as Zelt opens it: the writing open (creating, migrating, finishing a
    // cut-off rebuild), `first` on that writing library (what Zelt clears before its first
    // scan), then a scan of the folder, or for an index that lists no document (its database
    // moved away, made anew or emptied) the index rebuilt from the record files, which ends with
    // that scan; whatever of that fails is thrown (a database this run may not write, a full
    // disk), so that nothing is read from an index the run could not bring up, and `stop` ends
    // it. A run that reads the database file only (a backup's snapshot) has the library opened
    // for writing only where a read-only session cannot serve the file as it is (no database
    // yet, one of an older version or left unfinished by a writer that stopped, an index
    // rebuild cut off); a failure of that goes to the log, and the read-only open then says
    // what is wrong. Then the session holds the lock shared (a lock not held alone is first
    // waited for as `open` waits, with `stop`) and reads the library as it is, through
    // read-only libraries alone, its `writer()` included: nothing is created, migrated or
    // repaired and the database is never written; `readOnly()` tells the session's owner to
    // start no scan nor any other write, since the record locks (RecordLocks) hold only within
    // one process. Throws DatabaseError when the database cannot be opened or read (also when
    // there is none yet), and Cancelled.
    static std::shared_ptr<LibrarySession> openToRead(const LibraryPaths& paths, std::optional<LibraryLock> lock,
                                                      std::stop_token stop = {}, Reads reads = Reads::databaseFile,
                                                      const std::function<void(Library&)>& first = {});
    // Over libraries made elsewhere (tests); `writer` is required, `reader` may be null.
    static std::shared_ptr<LibrarySession> over(std::unique_ptr<Library> writer, std::unique_ptr<Library> reader);

    LibrarySession(const LibrarySession&) = delete;
    LibrarySession& operator=(const LibrarySession&) = delete;
    ~LibrarySession();

    // The writing library; in a read-only session a read-only one.
    Library& writer() const { return *writer_; }
    bool readOnly() const { return readOnly_; }
    // What `openToRead` did to the library before it read it; `no` for any other open.
    BroughtUp broughtUp() const { return broughtUp_; }
    // What the scan of that bring-up passed over ("path: reason", ScanSummary::unreadable): its
    // files are not in the index. Empty where no such scan ran.
    const std::vector<std::string>& passedOver() const { return passedOver_; }
    // Of those, the records that scan made anew in place of ones that could not be read
    // (ScanSummary::madeAnew): their documents are in the index, as the records were.
    const std::vector<std::string>& madeAnew() const { return madeAnew_; }
    // The read-only library, or the writing one when there is none.
    Library& reader() const { return reader_ ? *reader_ : *writer_; }
    const LibraryPaths& paths() const;
    // The screens' read-only libraries, opened as they are first leased; a library that cannot
    // be opened is stood in for by `reader()`.
    ReaderPool& readers() const { return *readers_; }

    // How many read-only libraries the pool keeps at most.
    static constexpr std::size_t pooledReaders = 3;

    // Expires once the session has ended: its libraries closed and the library's lock let go
    // of. A weak pointer to the session itself expires sooner, as its last holder lets go of it
    // and before its destructor has let go of the lock: whoever waits for the library to be
    // free of this session (a damaged database's set-aside) waits for this one.
    std::weak_ptr<const void> ended() const { return ended_; }
    // Runs `then` as the session ends, on the thread that ends it: once `ended()` has expired,
    // and so once the lock has been let go of. `then` must not throw. Called by a holder of the
    // session, from any thread. Only the tests use it: it lets them look at the lock at the very
    // moment the session says it has ended, which no watcher of `ended()` can do without a race.
    void whenEnded(std::function<void()> then);

    // Pointers to the libraries that keep the whole session alive.
    std::shared_ptr<Library> writerRef() { return {shared_from_this(), writer_.get()}; }
    std::shared_ptr<Library> readerRef() { return {shared_from_this(), &reader()}; }

private:
    LibrarySession(std::unique_ptr<Library> writer, std::unique_ptr<Library> reader);
    // The writing open, holding `lock` as it is held.
    static std::shared_ptr<LibrarySession> openHolding(const LibraryPaths& paths, std::optional<LibraryLock> lock);
    // The library as it is, through read-only libraries alone (openToRead, once the lock is
    // held shared).
    static std::shared_ptr<LibrarySession> openReadOnly(const LibraryPaths& paths);

    // What `ended()` points at; what it is to tell as it goes.
    struct EndMark {
        EndMark() = default;
        EndMark(const EndMark&) = delete;
        EndMark& operator=(const EndMark&) = delete;
        ~EndMark();
        std::mutex lock;  // guards whenEnded while the session lives
        std::vector<std::function<void()>> whenEnded;
    };

    // Declared first: destroyed last, once the lock has been let go of.
    std::shared_ptr<EndMark> ended_ = std::make_shared<EndMark>();
    // Let go of only once both libraries are closed.
    std::optional<LibraryLock> lock_;
    std::unique_ptr<Library> writer_;
    // Declared after the writer: closed first.
    std::unique_ptr<Library> reader_;
    std::shared_ptr<ReaderPool> readers_;
    bool readOnly_ = false;
    BroughtUp broughtUp_ = BroughtUp::no;
    std::vector<std::string> passedOver_;
    std::vector<std::string> madeAnew_;
};

}  // namespace zelt
