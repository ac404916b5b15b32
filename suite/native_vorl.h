#pragma once

#include "runner/test_case.h"

/// Defines a suite test: a function without arguments or result, and the position of its
/// name (column 11, just after "VORL_TEST(") for the registry.
#define VORL_TEST(name)                                                               \
    extern const runner::TestSite name##_site{"suite/native_vorl.cpp", __LINE__, 11}; \
    void name()

/// Declares a suite test defined with VORL_TEST.
#define VORL_DECLARE_TEST(name)                \
    extern const runner::TestSite name##_site; \
    void name()

VORL_DECLARE_TEST(deferred_send_does_not_wake_idle_poll);
VORL_DECLARE_TEST(native_cleanup_session_empty);
VORL_DECLARE_TEST(native_deliver);
VORL_DECLARE_TEST(native_deliver_no_target);
VORL_DECLARE_TEST(native_deliver_with_both_args_backward_compat);
VORL_DECLARE_TEST(native_deliver_without_from_arg_resolution_error);
VORL_DECLARE_TEST(native_list_empty);
VORL_DECLARE_TEST(native_live_commune_with_explicit_id);
VORL_DECLARE_TEST(native_live_commune_without_self_id_resolution_error);
VORL_DECLARE_TEST(native_live_psyche_download_without_self_id_resolution_error);
VORL_DECLARE_TEST(native_live_signoff_with_true_as_first_arg);
VORL_DECLARE_TEST(native_poll_and_deliver);
VORL_DECLARE_TEST(native_reboot_without_id_resolution_error);
VORL_DECLARE_TEST(native_reply);
VORL_DECLARE_TEST(native_reply_without_my_id_resolution_error);
VORL_DECLARE_TEST(native_send_without_from_resolution_error);
VORL_DECLARE_TEST(native_session_resume_empty);
VORL_DECLARE_TEST(native_session_resume_skip_worker);
VORL_DECLARE_TEST(native_setup);
VORL_DECLARE_TEST(native_spool_fallback);
VORL_DECLARE_TEST(native_stop_all);
VORL_DECLARE_TEST(native_stop_nonexistent);
