#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorl {

/// A message file holds the sender, a line feed, then the body byte for byte (any bytes).
/// The sender line may be at most this long, line feed included.
constexpr std::size_t max_sender_line_bytes = 4096;

/// The first line of a message file from `from`.
std::string sender_line(std::string_view from);

/// The sender and where the body starts, read from the first bytes of a message file.
struct SenderLine {
    std::string from;
    std::size_t body_offset = 0;
};

/// Reverses sender_line on the first bytes of a file; nothing when they hold no line feed.
std::optional<SenderLine> decode_sender_line(std::string_view head);

/// A fresh inbox file name. Names sort in delivery order: zero-padded nanosecond clock, then
/// pid and a per-process counter to break ties; the suffix (".msg" or ".deferred") tells a
/// watcher from the name alone whether the message may wake a poller.
std::string new_message_file_name(bool deferred);

/// True for names new_message_file_name makes (temporary and claimed files never match).
bool is_message_file_name(std::string_view name);

/// True when `name` is a message that must not wake a waiting poller.
bool is_deferred_file_name(std::string_view name);

/// The line a poller prints before a body: "__REPLY_TO__:FROM\n". After the body comes "\n"
/// when the body is empty or does not end with one.
std::string poll_header(std::string_view from);

}  // namespace vorl
