// Writes docs/tests.md from the suite's registry: tests_doc_writer OUTPUT.

#include <string>

#include "process/file_descriptor.h"
#include "process/standard_streams.h"
#include "process/whole_file.h"
#include "suite/test_registry.h"
#include "suite/tests_doc.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        static_cast<void>(
            process::write_all(process::STANDARD_ERROR, "usage: tests_doc_writer OUTPUT\n"));
        return 2;
    }
    const process::Result<process::Done> written =
        process::replace_file(argv[1], suite::tests_doc(suite::registry()));
    if (!written.ok()) {
        static_cast<void>(process::write_all(process::STANDARD_ERROR,
                                             "error: " + written.error().description + '\n'));
        return 1;
    }
    return 0;
}
