#include "ZeltCore/platform/ZipWriter.hpp"

#include <zip.h>

#include <cstdlib>
#include <list>
#include <system_error>

#include <unistd.h>

#include "ZeltCore/util/Strings.hpp"

namespace zelt {

struct ZipWriter::Impl {
    std::filesystem::path target;
    std::filesystem::path temporary;
    zip_t* archive = nullptr;
    std::list<std::string> buffers;  // the bytes of addBytes live until the archive is written
    bool committed = false;

    [[noreturn]] void fail(const std::string& what) const {
        std::string message = what;
        if (archive) message += ": " + std::string(zip_strerror(archive));
        throw ZipError(message);
    }
};

namespace {

void checkName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) {
        throw ZipError("Invalid name in the archive: " + std::string(name));
    }
    for (const std::string& part : text::split(name, "/")) {
        if (part == "..") throw ZipError("Invalid name in the archive: " + std::string(name));
    }
}

}  // namespace

ZipWriter::ZipWriter(const std::filesystem::path& target) : impl_(std::make_unique<Impl>()) {
    impl_->target = target;
    // A name of the form the stale-temporary sweep knows: ".name.Ab12Cd".
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) throw ZipError("Could not create " + target.string() + ": " + std::generic_category().message(errno));
    impl_->temporary = pattern;
    // libzip writes its own temporary file and renames it onto this name when closed.
    ::close(descriptor);
    std::error_code ignored;
    std::filesystem::remove(impl_->temporary, ignored);
    int error = 0;
    impl_->archive = zip_open(impl_->temporary.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!impl_->archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, error);
        const std::string message = zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        throw ZipError("Could not create " + target.string() + ": " + message);
    }
}

ZipWriter::~ZipWriter() {
    if (impl_->archive) zip_discard(impl_->archive);
    if (!impl_->committed) {
        std::error_code ignored;
        std::filesystem::remove(impl_->temporary, ignored);
    }
}

void ZipWriter::addFolder(std::string_view name) {
    checkName(name);
    if (zip_dir_add(impl_->archive, std::string(name).c_str(), ZIP_FL_ENC_UTF_8) < 0) impl_->fail("Could not add " + std::string(name));
}

void ZipWriter::addBytes(std::string_view name, std::string bytes) {
    checkName(name);
    const std::string& kept = impl_->buffers.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(impl_->archive, kept.data(), kept.size(), 0);
    if (!source) impl_->fail("Could not add " + std::string(name));
    const zip_int64_t index = zip_file_add(impl_->archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        impl_->fail("Could not add " + std::string(name));
    }
    zip_set_file_compression(impl_->archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
}

void ZipWriter::addFile(std::string_view name, const std::filesystem::path& file) {
    checkName(name);
    zip_source_t* source = zip_source_file(impl_->archive, file.c_str(), 0, -1);
    if (!source) impl_->fail("Could not read " + file.string());
    const zip_int64_t index = zip_file_add(impl_->archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        impl_->fail("Could not add " + std::string(name));
    }
    zip_set_file_compression(impl_->archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
}

void ZipWriter::commit() {
    if (zip_close(impl_->archive) < 0) impl_->fail("Could not write " + impl_->target.string());
    impl_->archive = nullptr;
    std::error_code error;
    std::filesystem::rename(impl_->temporary, impl_->target, error);
    if (error) throw ZipError("Could not write " + impl_->target.string() + ": " + error.message());
    impl_->committed = true;
}

}  // namespace zelt
