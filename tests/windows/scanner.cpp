// What a virus scanner or a search indexer does to a folder: each file that appears anywhere
// below it (made, or renamed to a new name) is opened once, for reading and without
// FILE_SHARE_DELETE, and held for a moment. Whoever renames or removes the file meanwhile meets
// a sharing violation. It watches with ReadDirectoryChangesW, as they do; each batch of changes
// has it look through the whole folder for files it has not seen, since Wine names a change
// below a folder renamed meanwhile by the folder's old name.
//   scanner HOLD_MS [FOLDER]      (default: the temporary folder)
// It prints "watching" once it watches, and "held N files" when its standard input ends; then it
// closes what it holds and exits 0 (2 when it cannot watch).

#include <windows.h>

#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <thread>

namespace {

struct Held {
    HANDLE file;
    ULONGLONG until;
};

void say(const std::string& text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

std::wstring temporary_folder() {
    wchar_t path[MAX_PATH + 2];
    const DWORD length = ::GetTempPathW(MAX_PATH + 2, path);
    return std::wstring(path, length);
}

/// What the scanner holds and has seen.
struct Scan {
    ULONGLONG hold_ms = 0;
    std::set<std::wstring> seen;  ///< path and creation time of each file met
    std::deque<Held> held;        ///< oldest first
    unsigned long count = 0;

    /// Opens and holds each file below `folder` (ending in a backslash) not seen before; with
    /// `open` false, only notes them.
    void look_through(const std::wstring& folder, bool open) {
        WIN32_FIND_DATAW found;
        const HANDLE listing = ::FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &found,
                                                  FindExSearchNameMatch, nullptr, 0);
        if (listing == INVALID_HANDLE_VALUE) return;
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + name;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                    look_through(path + L"\\", open);
                }
                continue;
            }
            const std::wstring key = path + L"|" +
                                     std::to_wstring(found.ftCreationTime.dwHighDateTime) + L"." +
                                     std::to_wstring(found.ftCreationTime.dwLowDateTime);
            if (!seen.insert(key).second || !open) continue;
            const HANDLE file =
                ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                held.push_back({file, ::GetTickCount64() + hold_ms});
                ++count;
            }
        } while (::FindNextFileW(listing, &found));
        ::FindClose(listing);
    }
};

/// Sets `stop` when standard input ends.
void stop_at_end_of_input(HANDLE stop) {
    char buffer[256];
    DWORD got = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
    }
    ::SetEvent(stop);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const ULONGLONG hold_ms = std::wcstoul(argv[1], nullptr, 10);
    std::wstring folder = argc > 2 ? argv[2] : temporary_folder();
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    const HANDLE watched = ::CreateFileW(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (watched == INVALID_HANDLE_VALUE) return 2;
    OVERLAPPED pending{};
    pending.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    alignas(DWORD) static char changes[64 * 1024];
    const auto watch = [&] {
        ::ResetEvent(pending.hEvent);
        return ::ReadDirectoryChangesW(watched, changes, sizeof changes, TRUE,
                                       FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME,
                                       nullptr, &pending, nullptr) != 0;
    };
    if (!watch()) return 2;
    Scan scan;
    scan.hold_ms = hold_ms;
    scan.look_through(folder, false);
    say("watching\n");
    std::thread(stop_at_end_of_input, stop).detach();

    for (;;) {
        const ULONGLONG now = ::GetTickCount64();
        while (!scan.held.empty() && scan.held.front().until <= now) {
            ::CloseHandle(scan.held.front().file);
            scan.held.pop_front();
        }
        const DWORD timeout =
            scan.held.empty() ? INFINITE : static_cast<DWORD>(scan.held.front().until - now);
        const HANDLE events[] = {pending.hEvent, stop};
        const DWORD woken = ::WaitForMultipleObjects(2, events, FALSE, timeout);
        if (woken == WAIT_OBJECT_0 + 1) break;
        if (woken != WAIT_OBJECT_0) continue;
        // What changed matters not, only that something did (see above).
        if (!watch()) return 2;
        scan.look_through(folder, true);
    }
    for (const Held& h : scan.held) ::CloseHandle(h.file);
    say("held " + std::to_string(scan.count) + " files\n");
    return 0;
}
