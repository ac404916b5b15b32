#include "process/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "process/file_descriptor.h"

namespace process {
namespace {

/// A new file beside `path`, made here (O_EXCL), its name in `name`: a name another writer
/// holds already is passed over.
FileDescriptor make_file_beside(const std::string& path, std::string& name) {
    thread_local unsigned made = 0;
    for (;;) {
        name = path + ".tmp-" + std::to_string(::getpid()) + '-' + std::to_string(made++);
        FileDescriptor file(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.is_open() || errno != EEXIST) return file;
    }
}

}  // namespace

Result<Done> read_file_in_parts(const std::string& path,
                                const std::function<void(std::string_view)>& take) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.is_open()) return os_error("read " + path, errno);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) return Done{};
        if (got < 0) {
            // Only a signal handler of the program could interrupt a read of a file.
            if (errno == EINTR) continue;
            return os_error("read " + path, errno);
        }
        take(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
}

Result<Done> replace_file(const std::string& path, std::string_view bytes) {
    std::string temporary;
    int error = 0;
    {
        const FileDescriptor file = make_file_beside(path, temporary);
        if (!file.is_open()) return os_error("write " + path, errno);
        error = write_all(file.get(), bytes);
        // On disk before the rename, so that a crash leaves the old file or the whole new one;
        // after fsync, closing has nothing left to report.
        if (error == 0 && ::fsync(file.get()) != 0) error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return os_error("write " + path, error);
    }
    return Done{};
}

}  // namespace process
