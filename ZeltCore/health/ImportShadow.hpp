#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zelt {
class Database;
}

namespace zelt::health {

// Where an import into an empty health_samples puts its samples: a table of the library's own
// database beside it ("health_samples_import"), made by the library's statement for
// health_samples with the table renamed and holding that table's named indexes (the empty table
// gives them up meanwhile, as an index name is the database's), filled in short transactions
// while the export is read. No reader looks at it, so readers see nothing of the import until
// its last step drops the empty table and renames the shadow in its place: a change of the
// schema, however many samples the export holds. A shadow that is not put in place is emptied
// in short transactions and dropped, and its indexes go back to health_samples; one a kill left
// is removed so by the next open (`removeStale`).
//
// Threads: made and dropped by the importing thread; the import's writer thread writes into it
// through the library's connection (whose lock orders their calls) meanwhile.
class ImportShadow final {
public:
    static constexpr std::string_view table = "health_samples_import";

    // The shadow of `db`'s health_samples, made in one short transaction; nothing when that
    // table holds rows, or when its statements are not of the forms this knows (the import then
    // stages its samples beside the library instead). Throws DatabaseError.
    static std::unique_ptr<ImportShadow> make(Database& db);
    // Removes the shadow unless it was put in place; never throws (one that cannot be removed
    // now is removed by the next open).
    ~ImportShadow();
    ImportShadow(const ImportShadow&) = delete;
    ImportShadow& operator=(const ImportShadow&) = delete;

    // The statement that stores one sample in the shadow: the library's, with the shadow's name.
    const std::string& insertStatement() const { return insert_; }

    // In the caller's open transaction: puts the shadow in place of health_samples and returns
    // how many rows the table gained. Its rows carry `stagedImportId`; they are stored with
    // `importId`. When health_samples has gained rows meanwhile, the shadow's are copied into it
    // as "INSERT OR IGNORE" copies them, and the shadow is dropped. Throws DatabaseError (the
    // caller rolls back, and the shadow stays to be removed).
    std::int64_t putInPlace(std::int64_t stagedImportId, std::int64_t importId);
    // The caller's transaction has committed: the shadow is the library's table now.
    void placed() { placed_ = true; }

    // Removes a shadow that a killed import left (no import may be running). Never throws.
    static void removeStale(Database& db);

private:
    ImportShadow(Database& db, std::string insert) : db_(db), insert_(std::move(insert)) {}

    Database& db_;
    std::string insert_;
    bool placed_ = false;
};

}  // namespace zelt::health
