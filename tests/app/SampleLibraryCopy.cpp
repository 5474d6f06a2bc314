/*
 * Copies the folder named by ZELT_SAMPLE_LIBRARY recursively when the build defines it; repeating
 * a name throws, because existing files are not overwritten.
 */
#include "tests/app/SampleLibraryCopy.hpp"

namespace zeltara::test {

namespace fs = std::filesystem;

fs::path copyOfTheSampleLibrary(const zelt::test::TempDir& dir, const std::string& name) {
#ifdef ZELT_SAMPLE_LIBRARY
    const fs::path root = dir / name / "Medical";
    fs::create_directories(root.parent_path());
    fs::copy(ZELT_SAMPLE_LIBRARY, root, fs::copy_options::recursive);
    return root;
#else
    (void)dir;
    (void)name;
    return {};
#endif
}

}  // namespace zeltara::test
