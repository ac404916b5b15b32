#include "vorl/inbox_watch.h"

#include <windows.h>

#include <algorithm>

#include "vorl/path_text.h"
#include "vorl/private_files.h"
#include "vorl/process_stamp.h"
#include "vorl/tool_error.h"
#include "vorl/unique_handle.h"
#include "vorl/win32/errno_mapping.h"
#include "vorl/win32/wide_text.h"

namespace vorl {

// The poller makes an event of its own, then a marker file in the perch folder that names it,
// before it looks at the inbox; a sender lists the markers after its message is in the inbox
// and sets each event. So either the poller's look finds the message, or the marker existed
// when the sender listed the folder, and the event ends the poller's wait. `stop` sets the
// events of the markers in the tombstone; the poller then finds its marker gone from the perch
// folder. The poller holds nothing open inside the perch folder while it waits, so nothing
// stops `stop` from renaming it.

namespace {

/// The event a marker names: per logon session, like the processes that use it.
std::wstring event_name(std::string_view marker) {
    return L"Local\\vorl" + wide_from_utf8(marker);
}

}  // namespace

/// The poller's event and its marker.
struct InboxWatch::State {
    UniqueHandle event;
    std::filesystem::path marker;

    ~State() {
        if (!marker.empty()) remove_file(marker);
    }
};

std::optional<InboxWatch> InboxWatch::start(const std::filesystem::path& perch_dir) {
    if (entry_kind(perch_dir / "inbox") != EntryKind::folder) return std::nullopt;
    // Owned by `watch` from here on: every early return releases what was made so far.
    InboxWatch watch(new State);
    State* const state = watch.state_;
    const std::string name = std::string(waiter_prefix) + unique_name_part();
    // Auto-reset: one wake-up ends one wait; the caller looks at the whole inbox.
    state->event = UniqueHandle(::CreateEventW(nullptr, FALSE, FALSE, event_name(name).c_str()));
    if (!state->event.is_open()) {
        throw ToolError{ExitCode::failure,
                        system_error_text("create a wake-up event", set_errno_from_last_error())};
    }
    const std::filesystem::path marker = perch_dir / path_from_utf8(name);
    if (!create_private_file(marker).is_open()) {
        if (errno == ENOENT) return std::nullopt;
        throw ToolError{ExitCode::failure, system_error_text("create " + path_text(marker), errno)};
    }
    state->marker = marker;
    return std::optional<InboxWatch>(std::move(watch));
}

InboxWatch::~InboxWatch() {
    delete state_;
}

WakeReason InboxWatch::wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        const long long left = milliseconds_until(deadline);
        const DWORD timeout =
            left < 0 ? INFINITE : static_cast<DWORD>(std::min<long long>(left, INFINITE - 1));
        const DWORD woken = ::WaitForSingleObject(state_->event.get(), timeout);
        if (woken == WAIT_TIMEOUT) {
            if (milliseconds_until(deadline) > 0) continue;
            return WakeReason::timed_out;
        }
        if (woken != WAIT_OBJECT_0) {
            throw ToolError{ExitCode::failure,
                            system_error_text("wait for messages", set_errno_from_last_error())};
        }
        // Marker names are never made twice, so a perch made anew after a stop never holds it.
        return entry_kind(state_->marker) == EntryKind::regular_file ? WakeReason::message_arrived
                                                                     : WakeReason::perch_stopped;
    }
}

void wake_waiting_pollers(const std::filesystem::path& perch_dir) {
    for (const std::string& name : waiter_names(perch_dir)) {
        // No event: its poller has ended.
        const HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, event_name(name).c_str());
        if (!event) continue;
        const UniqueHandle owned(event);
        ::SetEvent(event);
    }
}

}  // namespace vorl
