#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {
class Database;
}

namespace zelt::health {

class ImportStage;

// Where an import builds the samples table it leaves behind: a table of the library's own
// database beside health_samples ("health_samples_import"), made by the library's statement for
// health_samples with the table renamed and holding copies of its named indexes under names of
// its own, filled in short transactions while the export is read: first, for an import that
// keeps the stored samples (a delta), a copy of them, then the export's samples. No reader looks
// at it, so readers see nothing of the import until its last step renames health_samples aside
// ("health_samples_replaced") and the shadow in its place and gives each index its name: changes
// of the schema, a few pages however many samples the tables hold. The table set aside is
// dropped right after that step's transaction, and a shadow that is not put in place is dropped,
// each in one short transaction that leaves the freed pages as they are (overwriting them would
// write the whole table while readers wait). What a kill leaves is removed by the next open
// (`removeStale`).
//
// Threads: made, put in place and dropped by the importing thread; the import's writer thread
// copies the stored samples and writes the export's into it through the library's connection
// (whose lock orders their calls) meanwhile. What `copyStored` notes is read by `putInPlace`
// only once the writer thread has been joined.
class ImportShadow final {
public:
    static constexpr std::string_view table = "health_samples_import";
    // The name the last step gives the replaced table (with "_2", "_3", … when it is taken).
    static constexpr std::string_view setAside = "health_samples_replaced";

    // The shadow of `db`'s health_samples, made in one short transaction; nothing when one is
    // there already (another import's), when triggers watch health_samples, or when its
    // statements are not of the forms this knows (the import then stages its samples beside the
    // library instead). `heldBy` is the import's stage: held while the shadow lives, it tells a
    // second open that the shadow is a running import's (removeStale). Throws DatabaseError.
    static std::unique_ptr<ImportShadow> make(Database& db, const ImportStage& heldBy);
    // Drops the shadow unless it was put in place; never throws (one that cannot be dropped now
    // is dropped by the next open).
    ~ImportShadow();
    ImportShadow(const ImportShadow&) = delete;
    ImportShadow& operator=(const ImportShadow&) = delete;

    // The statement that stores one sample in the shadow: the library's, with the shadow's name.
    const std::string& insertStatement() const { return insert_; }

    // For an import that keeps the stored samples: copies them, as they are, into the empty
    // shadow in transactions of `rowsPerCommit` rows in the order of their ids, with
    // `checkpoint` called before each (it throws to end the copy), and notes what it copied. The
    // export's samples then follow them as "INSERT OR IGNORE" adds them to the stored ones.
    // Throws DatabaseError.
    void copyStored(std::size_t rowsPerCommit, const std::function<void()>& checkpoint);

    // In the caller's open transaction: puts the import's samples in health_samples and returns
    // how many rows the table gained. Its rows carry `stagedImportId`; they are stored with
    // `importId`. The shadow takes the table's place, unless the table changed meanwhile (rows
    // of a kept table written or removed since they were copied, or its indexes changed): then
    // the import's rows are copied into it (after its rows are deleted, when none are kept) as
    // "INSERT OR IGNORE" copies them, slowly but keeping what others wrote. Throws DatabaseError
    // (the caller rolls back, and the shadow stays to be dropped).
    std::int64_t putInPlace(std::int64_t stagedImportId, std::int64_t importId);
    // The caller's transaction has committed: drops the table set aside, or the shadow whose
    // rows were copied. Never throws.
    void committed();

    // Drops the tables that imports set aside, and the shadow of a killed import unless
    // `importRunning` (in this process or another). Never throws.
    static void removeStale(Database& db, bool importRunning);

private:
    // A named index of health_samples, and the name its copy has on the shadow.
    struct Index {
        std::string name;
        std::string sql;
        std::string shadowName;
    };
    // What identifies the rows of a samples table up to an id.
    struct Fingerprint {
        std::int64_t rows = 0;
        std::int64_t lastId = 0;
        double keys = 0;
        double importIds = 0;
        bool operator==(const Fingerprint&) const = default;
    };
    static Fingerprint fingerprint(Database& db, std::string_view table, std::optional<std::int64_t> upToId);

    ImportShadow(Database& db, std::string insert, std::vector<Index> indexes)
        : db_(db), insert_(std::move(insert)), indexes_(std::move(indexes)) {}
    // Renames health_samples to `aside` and the shadow in its place, each index following its
    // table's name.
    void swap(const std::string& aside);

    Database& db_;
    std::string insert_;
    std::vector<Index> indexes_;
    std::optional<Fingerprint> copied_;  // of the stored samples copied in
    // Set by putInPlace, acted on once committed: the table set aside.
    std::optional<std::string> aside_;
    bool placed_ = false;
};

}  // namespace zelt::health
