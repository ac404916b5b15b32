/*
 * Builds and reads the texts that describe a stored message: the sender line at the start of its
 * content, and a file name that carries its place in the order and whether it is deferred.
 * Watchers and listings can thus judge a message without opening it.
 */
#include "vorl/message.h"

#include <chrono>
#include <cstdio>

#include "vorl/process_stamp.h"

namespace vorl {

namespace {

constexpr std::string_view normal_suffix = ".msg";
constexpr std::string_view deferred_suffix = ".deferred";

}  // namespace

std::string sender_line(std::string_view from) {
    std::string line(from);
    line += '\n';
    return line;
}

std::optional<SenderLine> decode_sender_line(std::string_view head) {
    // The line feed must lie within the first 4096 bytes, so a sender of 4095 bytes is accepted
    // and one of 4096 is not.
    const std::size_t line_end = head.substr(0, max_sender_line_bytes).find('\n');
    if (line_end == std::string_view::npos) return std::nullopt;
    return SenderLine{std::string(head.substr(0, line_end)), line_end + 1};
}

std::string new_message_file_name(bool deferred) {
    static unsigned long counter = 0;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    char stem[64];
    // Zero padding makes text order follow number order; unpadded, "10" would sort before "9".
    std::snprintf(stem, sizeof stem, "%020lld-%010ld-%08lu", static_cast<long long>(nanoseconds),
                  current_process_id(), ++counter);
    return std::string(stem) + std::string(deferred ? deferred_suffix : normal_suffix);
}

bool is_message_file_name(std::string_view name) {
    // A claimed file's name ends with the original message name, suffix included, so only the
    // leading dot tells it apart.
    if (name.empty() || name.front() == '.') return false;
    return name.ends_with(normal_suffix) || name.ends_with(deferred_suffix);
}

bool is_deferred_file_name(std::string_view name) {
    return name.ends_with(deferred_suffix);
}

std::string poll_header(std::string_view from) {
    return "__REPLY_TO__:" + std::string(from) + "\n";
}

}  // namespace vorl
