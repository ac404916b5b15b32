#include "runner/report/file_sink.h"

namespace runner {

FileSink::FileSink(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        process::Result<process::FileDescriptor> file = process::FileDescriptor::open_for_writing(
            path, process::FileDescriptor::Existing::discard, 0644, "write " + path);
        if (!file.ok()) {
            if (error_.empty()) error_ = file.error().description;
            continue;
        }
        files_.push_back(File{path, std::move(file).value()});
    }
}

void FileSink::write(std::string_view text) {
    for (File& file : files_) {
        if (!file.fd.is_open()) continue;
        if (const int error = process::write_all(file.fd.get(), text); error != 0) {
            if (error_.empty()) error_ = process::os_error("write " + file.path, error).description;
            file.fd.close();
        }
    }
}

}  // namespace runner
