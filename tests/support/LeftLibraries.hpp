#pragma once

// Libraries as an update, a crash or another Zelt leave them, for the tests of the commands
// that read a library unattended.

#include <filesystem>

namespace zelt::test {

// Marks the indexed library at `root` as indexed by the version of Zelt before this one.
void indexedByAnOlderVersion(const std::filesystem::path& root);

// Leaves the indexed library at `root` as a Zelt killed in the middle of a write leaves it:
// the database with changes of a transaction that never committed, and the journal that
// takes them back, which only a writing open plays back. The uncommitted changes add a table
// named "uncommitted".
void leftByACrash(const std::filesystem::path& root);

// Leaves the sample library (or a copy of it) at `root` as a writer killed while it rewrote the
// Apple Health samples leaves it (as leftByACrash), then damages the journal's body as a failing
// disk does: one byte in every 997 from its fifth KiB on turned over (XOR 0xFF). Played back,
// that journal damages pages deep in the file while its schema still reads.
void leftByACrashWithADamagedJournal(const std::filesystem::path& root);

// Leaves the indexed library at `root` as a rebuild of its index that was cut off after its
// first document leaves it: the index emptied but for what the cut-off batch kept, and the
// mark that has the next writing open finish the rebuild.
void rebuildCutOff(const std::filesystem::path& root);

}  // namespace zelt::test
