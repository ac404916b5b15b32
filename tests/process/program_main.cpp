#include "tests/process/program_main.h"

#include "process/executable_path.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "text/utf16.h"

std::filesystem::path contract::argument_path(const std::string& utf8) {
    return std::filesystem::path(text::utf16_from_utf8(utf8));
}

std::string contract::utf8_path(const std::filesystem::path& path) {
    return text::utf8_from_utf16(path.u16string());
}

int wmain(int argc, wchar_t** argv) {
    // Bytes as they are: the C runtime's text mode would turn "\n" into "\r\n".
    for (std::FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        const std::wstring arg = argv[i];
        args.push_back(text::utf8_from_utf16(std::u16string(arg.begin(), arg.end())));
    }
    return contract::program_main(args);
}
#else
std::filesystem::path contract::argument_path(const std::string& utf8) {
    return std::filesystem::path(utf8);
}

std::string contract::utf8_path(const std::filesystem::path& path) {
    return path.string();
}

int main(int argc, char** argv) {
    return contract::program_main({argv, argv + argc});
}
#endif
