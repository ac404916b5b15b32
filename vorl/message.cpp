#include "vorl/message.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace vorl {

namespace {

constexpr std::string_view normal_suffix = ".msg";
constexpr std::string_view deferred_suffix = ".deferred";

}  // namespace

std::string encode_message_file(const Message& message) {
    std::string content;
    content.reserve(message.from.size() + 1 + message.body.size());
    content += message.from;
    content += '\n';
    content += message.body;
    return content;
}

std::optional<Message> decode_message_file(std::string_view content, std::string_view file_name) {
    const std::size_t line_end = content.find('\n');
    if (line_end == std::string_view::npos) return std::nullopt;
    return Message{std::string(content.substr(0, line_end)),
                   std::string(content.substr(line_end + 1)), is_deferred_file_name(file_name)};
}

std::string new_message_file_name(bool deferred) {
    static unsigned long counter = 0;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    char stem[64];
    std::snprintf(stem, sizeof stem, "%020lld-%010ld-%08lu", static_cast<long long>(nanoseconds),
                  static_cast<long>(::getpid()), ++counter);
    return std::string(stem) + std::string(deferred ? deferred_suffix : normal_suffix);
}

bool is_message_file_name(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    return name.ends_with(normal_suffix) || name.ends_with(deferred_suffix);
}

bool is_deferred_file_name(std::string_view name) {
    return name.ends_with(deferred_suffix);
}

std::string format_for_poll(const Message& message) {
    std::string text = "__REPLY_TO__:" + message.from + "\n" + message.body;
    if (message.body.empty() || message.body.back() != '\n') text += '\n';
    return text;
}

}  // namespace vorl
