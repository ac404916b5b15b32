#include <array>

#include "runner/run_tests.h"
#include "suite/native_vorl.h"

namespace {

#define VORL_ROW(name) runner::integration_test(#name, name##_site, &name)

/// Every test of the suite, in byte order of name.
const std::array<runner::TestCase, 22> registry{
    VORL_ROW(deferred_send_does_not_wake_idle_poll),
    VORL_ROW(native_cleanup_session_empty),
    VORL_ROW(native_deliver),
    VORL_ROW(native_deliver_no_target),
    VORL_ROW(native_deliver_with_both_args_backward_compat),
    VORL_ROW(native_deliver_without_from_arg_resolution_error),
    VORL_ROW(native_list_empty),
    VORL_ROW(native_live_commune_with_explicit_id),
    VORL_ROW(native_live_commune_without_self_id_resolution_error),
    VORL_ROW(native_live_psyche_download_without_self_id_resolution_error),
    VORL_ROW(native_live_signoff_with_true_as_first_arg),
    VORL_ROW(native_poll_and_deliver),
    VORL_ROW(native_reboot_without_id_resolution_error),
    VORL_ROW(native_reply),
    VORL_ROW(native_reply_without_my_id_resolution_error),
    VORL_ROW(native_send_without_from_resolution_error),
    VORL_ROW(native_session_resume_empty),
    VORL_ROW(native_session_resume_skip_worker),
    VORL_ROW(native_setup),
    VORL_ROW(native_spool_fallback),
    VORL_ROW(native_stop_all),
    VORL_ROW(native_stop_nonexistent),
};

}  // namespace

int main(int argc, char** argv) {
    return runner::run_tests(argc, argv, registry);
}
