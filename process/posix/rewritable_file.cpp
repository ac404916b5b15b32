#include "process/rewritable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace process {

Result<RewritableFile> RewritableFile::open(const std::string& path) {
    RewritableFile file;
    file.path_ = path;
    // O_EXCL first, so that a file made here is known to be ours to remove again.
    file.file_ = FileDescriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    file.made_ = file.file_.is_open();
    if (!file.made_) {
        if (errno != EEXIST) return os_error("write " + path, errno);
        file.file_ = FileDescriptor(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        if (!file.file_.is_open()) return os_error("write " + path, errno);
        Result<std::string> text = file.file_.read_all();
        if (!text.ok()) return text.error();
        file.old_content_ = std::move(text).value();
    }
    return file;
}

Result<Done> RewritableFile::rewrite(std::string_view text) {
    if (::ftruncate(file_.get(), 0) != 0 || ::lseek(file_.get(), 0, SEEK_SET) < 0) {
        return os_error("write " + path_, errno);
    }
    if (const int error = write_all(file_.get(), text); error != 0) {
        return os_error("write " + path_, error);
    }
    return Done{};
}

void RewritableFile::discard() {
    file_.close();
    if (made_) ::unlink(path_.c_str());
    made_ = false;
}

}  // namespace process
