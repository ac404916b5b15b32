#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorl {

/// One message as it is stored: sender, body bytes (any bytes) and whether it was deferred.
struct Message {
    std::string from;
    std::string body;
    bool deferred = false;
};

/// The stored file content: the sender, a line feed, then the body byte for byte.
std::string encode_message_file(const Message& message);

/// Reverses encode_message_file; nothing when there is no sender line. The deferred flag lives
/// in the file name, so it is taken from `file_name`.
std::optional<Message> decode_message_file(std::string_view content, std::string_view file_name);

/// A fresh inbox file name. Names sort in delivery order: zero-padded nanosecond clock, then
/// pid and a per-process counter to break ties; the suffix (".msg" or ".deferred") tells a
/// watcher from the name alone whether the message may wake a poller.
std::string new_message_file_name(bool deferred);

/// True for names new_message_file_name makes (temporary and claimed files never match).
bool is_message_file_name(std::string_view name);

/// True when `name` is a message that must not wake a waiting poller.
bool is_deferred_file_name(std::string_view name);

/// How a poller shows a message on standard output: "__REPLY_TO__:FROM\n", then the body, then
/// "\n" when the body does not already end with one.
std::string format_for_poll(const Message& message);

}  // namespace vorl
