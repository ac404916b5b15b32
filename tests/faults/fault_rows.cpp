#include "tests/faults/fault_rows.h"

namespace faults {
namespace {

std::string eq(const std::string& message, int left, int right) {
    return "assertion `left == right` failed: " + message + "\n  left: " + std::to_string(left) +
           "\n right: " + std::to_string(right);
}

const std::string kFffd = "\xef\xbf\xbd";

const std::vector<FaultRow> kRows = {
    // Listing and setup.
    {"list_prints_newline",
     {"native_list_empty"},
     {{"native_list_empty", "list empty stdout should be empty"}}},
    {"list_marker_on_stdout",
     {"native_list_empty"},
     {{"native_list_empty", "list empty stdout should be empty"}}},
    {"list_exits_1",
     {"native_list_empty"},
     {{"native_list_empty", eq("list empty should exit 0", 1, 0)}}},
    {"list_killed",
     {"native_list_empty"},
     {{"native_list_empty", eq("list empty should exit 0", -1, 0)}}},
    {"list_notice_lower_case",
     {"native_list_empty"},
     {{"native_list_empty", "list_empty stderr should contain 'No vorls.', got: no vorls.\n"}}},
    {"setup_without_ready",
     {"native_setup"},
     {{"native_setup",
       R"(assertion failed: home.path().join(".qel/vorlery/testid/ready").exists())"}}},
    {"setup_invalid_utf8_in_marker",
     {"native_setup"},
     {{"native_setup",
       "setup stderr should contain 'READY:testid', got: READY:" + kFffd + "testid\n"}}},
    // Stop and session maintenance.
    {"stop_silent",
     {"native_stop_all", "native_stop_nonexistent"},
     {{"native_stop_nonexistent",
       "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: "},
      {"native_stop_all", "stop_all stderr should contain 'STOPPED:all', got: "}}},
    {"stop_all_exits_1",
     {"native_stop_all", "native_stop_nonexistent"},
     {{"native_stop_all", eq("stop --all should exit 0", 1, 0)}}},
    {"stop_marker_on_stdout",
     {"native_stop_all", "native_stop_nonexistent"},
     {{"native_stop_nonexistent",
       "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: "},
      {"native_stop_all", "stop_all stderr should contain 'STOPPED:all', got: "}}},
    {"cleanup_exits_1",
     {"native_cleanup_session_empty"},
     {{"native_cleanup_session_empty", eq("cleanup-session empty should exit 0", 1, 0)}}},
    {"resume_exits_1",
     {"native_session_resume_empty", "native_session_resume_skip_worker"},
     {{"native_session_resume_empty", eq("session-resume empty should exit 0", 1, 0)}}},
    {"resume_lists_worker",
     {"native_session_resume_empty", "native_session_resume_skip_worker"},
     {{"native_session_resume_skip_worker",
       "session-resume should NOT include worker perch 'testbird-w1', got: "
       "testbird\ntestbird-w1\n"}}},
    {"resume_lists_only_worker",
     {"native_session_resume_skip_worker"},
     {{"native_session_resume_skip_worker",
       "session-resume should NOT include worker perch 'testbird-w1', got: testbird-w1\n"}}},
    {"resume_lists_on_stderr",
     {"native_session_resume_skip_worker"},
     {{"native_session_resume_skip_worker",
       "session-resume should include normal perch 'testbird', got: "}}},
    // Delivery and reply.
    {"deliver_missing_target_exits_0",
     {"native_deliver", "native_deliver_no_target"},
     {{"native_deliver_no_target", eq("deliver to nonexistent should exit 1", 0, 1)}}},
    {"deliver_marker_on_stdout",
     {"native_deliver", "native_deliver_no_target",
      "native_deliver_with_both_args_backward_compat"},
     {{"native_deliver", "deliver stderr should contain 'SENT:recvr', got: "},
      {"native_deliver_no_target",
       "deliver_no_target stderr should contain 'NO_PERCH:nosuchid', got: "},
      {"native_deliver_with_both_args_backward_compat",
       "deliver with both args should succeed, got: "}}},
    {"deliver_refuses_unknown_sender",
     {"native_deliver", "native_deliver_with_both_args_backward_compat", "native_reply"},
     {{"native_deliver", eq("deliver should exit 0", 1, 0)},
      {"native_deliver_with_both_args_backward_compat",
       eq("deliver with both args should exit 0", 1, 0)}}},
    {"deliver_killed",
     {"native_deliver"},
     {{"native_deliver", eq("deliver should exit 0", -1, 0)}}},
    {"reply_marker_without_colon",
     {"native_reply"},
     {{"native_reply",
       "reply stderr should contain REPLIED or NO_MESSAGES, got: REPLIED target\n"}}},
    // Polling.
    {"deliver_drops_message",
     {"native_spool_fallback", "deferred_send_does_not_wake_idle_poll"},
     {{"native_spool_fallback",
       "failed to wait for poll spool: poll did not end within 10 s and was killed\n"
       "captured stdout: \nstderr: "},
      {"deferred_send_does_not_wake_idle_poll",
       "normal send did not wake poll within 2 s; captured stdout: "}}},
    {"poll_never_ends",
     {"native_poll_and_deliver", "deferred_send_does_not_wake_idle_poll"},
     {{"native_poll_and_deliver",
       "failed to wait for poll: poll did not end within 10 s and was killed\n"
       "captured stdout: \nstderr: "},
      {"deferred_send_does_not_wake_idle_poll",
       "normal send did not wake poll within 2 s; captured stdout: "}}},
    {"poll_reply_to_only",
     {"native_poll_and_deliver", "native_spool_fallback"},
     {{"native_poll_and_deliver",
       "poll should have received the message, got stdout: __REPLY_TO__:sender\n"}}},
    {"poll_bodies_on_stderr",
     {"native_poll_and_deliver", "native_spool_fallback"},
     {{"native_poll_and_deliver", "poll should have received the message, got stdout: "},
      {"native_spool_fallback", "poll should have received the spooled message, got stdout: "}}},
    {"deferred_wakes_poll",
     {"deferred_send_does_not_wake_idle_poll"},
     {{"deferred_send_does_not_wake_idle_poll",
       "poll child exited early after deferred send (status: ExitStatus(ExitStatus(0))); "
       "stdout captured: __REPLY_TO__:notifier\nDEFERRED_NOTICE\n"}}},
    {"deferred_echoed_while_waiting",
     {"deferred_send_does_not_wake_idle_poll"},
     {{"deferred_send_does_not_wake_idle_poll",
       "deferred send must not wake idle poll, but stdout contained DEFERRED_NOTICE: "
       "__REPLY_TO__:notifier\nDEFERRED_NOTICE\n"}}},
    {"wake_drops_deferred",
     {"deferred_send_does_not_wake_idle_poll"},
     {{"deferred_send_does_not_wake_idle_poll",
       "on wake, poll should drain all messages incl. deferred; got: "
       "__REPLY_TO__:notifier\nREAL_MESSAGE\n"}}},
    {"wake_prints_nothing",
     {"deferred_send_does_not_wake_idle_poll"},
     {{"deferred_send_does_not_wake_idle_poll",
       "poll must deliver REAL_MESSAGE on normal send; got: "}}},
    {"wake_exits_1",
     {"deferred_send_does_not_wake_idle_poll"},
     {{"deferred_send_does_not_wake_idle_poll",
       "poll should exit successfully; got: ExitStatus(ExitStatus(1))"}}},
    {"wake_after_6s",
     {"deferred_send_does_not_wake_idle_poll"},
     {{"deferred_send_does_not_wake_idle_poll",
       "normal send did not wake poll within 2 s; captured stdout: "}}},
    {"poll_registers_after_6s",
     {"native_poll_and_deliver"},
     {{"native_poll_and_deliver", "deliver should confirm SENT:p2ptest, got: NO_PERCH:p2ptest\n"}}},
    // Identity resolution.
    {"identity_accepts_missing_sender",
     {"native_deliver_without_from_arg_resolution_error",
      "native_send_without_from_resolution_error", "native_reply_without_my_id_resolution_error"},
     {{"native_deliver_without_from_arg_resolution_error",
       eq("deliver without from should exit 1 when resolution fails", 0, 1)},
      {"native_send_without_from_resolution_error",
       eq("send without from should exit 1 when resolution fails", 0, 1)},
      {"native_reply_without_my_id_resolution_error",
       eq("reply without my_id should exit 1 when resolution fails", 0, 1)}}},
    {"identity_without_hint",
     {"native_deliver_without_from_arg_resolution_error"},
     {{"native_deliver_without_from_arg_resolution_error",
       "error should contain command hint, got: Could not determine your perch\n"}}},
    {"identity_exits_2",
     {"native_reboot_without_id_resolution_error", "native_live_signoff_with_true_as_first_arg",
      "native_live_psyche_download_without_self_id_resolution_error",
      "native_live_commune_without_self_id_resolution_error",
      "native_live_commune_with_explicit_id"},
     {{"native_reboot_without_id_resolution_error",
       eq("reboot without id should exit 1 when resolution fails", 2, 1)},
      {"native_live_signoff_with_true_as_first_arg",
       eq("signoff true should exit 1 when resolution fails", 2, 1)},
      {"native_live_psyche_download_without_self_id_resolution_error",
       eq("psyche-download without self_id should exit 1 when resolution fails", 2, 1)}}},
    {"identity_answers_usage",
     {"native_reboot_without_id_resolution_error"},
     {{"native_reboot_without_id_resolution_error",
       "reboot without id should show resolution error, got: Usage: vorl reboot ID\n"}}},
    {"identity_error_with_usage",
     {"native_reboot_without_id_resolution_error", "native_live_signoff_with_true_as_first_arg",
      "native_live_psyche_download_without_self_id_resolution_error"},
     {{"native_live_signoff_with_true_as_first_arg",
       "signoff true should not show a usage error of the command-line parser, got: "
       "Could not determine your perch\nUsage: vorl live signoff ID\n"},
      {"native_live_psyche_download_without_self_id_resolution_error",
       "psyche-download should not show a usage error of the command-line parser, got: "
       "Could not determine your perch\nUsage: vorl live signoff ID\n"}}},
    {"commune_lower_case_usage",
     {"native_live_commune_without_self_id_resolution_error",
      "native_live_commune_with_explicit_id"},
     {{"native_live_commune_without_self_id_resolution_error",
       "commune without self_id should not produce a usage error of the command-line parser, "
       "got: usage: vorl live commune ID\n"}}},
    {"commune_upper_case_usage",
     {"native_live_commune_without_self_id_resolution_error",
      "native_live_commune_with_explicit_id"},
     {{"native_live_commune_without_self_id_resolution_error",
       "commune without self_id should not produce a usage error of the command-line parser, "
       "got: Usage: vorl live commune ID\n"},
      {"native_live_commune_with_explicit_id",
       "commune with explicit id should not produce usage error, got: "
       "Usage: vorl live commune ID\n"}}},
};

}  // namespace

const std::vector<FaultRow>& fault_rows() {
    return kRows;
}

const FaultRow* fault_row(std::string_view fault) {
    for (const FaultRow& row : kRows) {
        if (row.fault == fault) return &row;
    }
    return nullptr;
}

}  // namespace faults
