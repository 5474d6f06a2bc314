/*
 * Copies the sample library for a test to damage, then mounts the finished backup and checks it
 * file by file from the folder's side, so a file that the backup alone holds goes unreported.
 */
#include "tests/app/BackupHeldAsItIs.hpp"

#include <optional>

#include "ZeltCore/backup/Backup.hpp"
#include "ZeltCore/util/AtomicFile.hpp"

namespace zeltara::test {

namespace fs = std::filesystem;

bool copyTheSampleLibrary(const fs::path& root) {
#ifdef ZELT_SAMPLE_LIBRARY
    fs::create_directories(root);
    fs::copy(ZELT_SAMPLE_LIBRARY, root, fs::copy_options::recursive);
    return true;
#else
    (void)root;
    return false;
#endif
}

std::vector<std::string> notHeldAsTheyAre(const fs::path& file, const fs::path& root) {
    std::vector<std::string> differing;
    zelt::Backup::withMounted(file, std::nullopt, [&](const fs::path& mount) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            const std::string path = entry.path().lexically_relative(root).string();
            // A prefix match, so health.sqlite-journal and health.sqlite-wal are compared too.
            if (path.starts_with("Zelt/") && !path.starts_with("Zelt/Data/health.sqlite")) continue;
            const std::optional<std::string> held = zelt::readFile(mount / "Medical" / path);
            // Two empty optionals compare equal, so a missing copy has to be caught first.
            if (!held || held != zelt::readFile(entry.path())) differing.push_back(path);
        }
        return 0;
    });
    return differing;
}

}  // namespace zeltara::test
