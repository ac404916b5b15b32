#include "report/output_file.h"

#include "process/file_descriptor.h"
#include "process/os_error.h"
#include "process/standard_streams.h"
#include "process/whole_file.h"
#include "report/input_error.h"

namespace report {

void write_output(const std::string& path, std::string_view text) {
    if (path.empty()) {
        if (const int error = process::write_all(process::STANDARD_OUTPUT, text); error != 0) {
            throw InputError(process::os_error("write the standard output", error).description);
        }
        return;
    }
    const process::Result<process::Done> written = process::replace_file(path, text);
    if (!written.ok()) throw InputError(written.error().description);
}

}  // namespace report
