#include "tests/wrappers/stand_in_mailbox.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <thread>

#include "tests/wrappers/tool_io.h"

namespace wrappers {
namespace {

namespace fs = std::filesystem;

fs::path mailbox(const std::string& perch) {
    return fs::path(data_home()) / "stand-in" / perch;
}

bool is_deferred(const fs::path& file) {
    return file.extension() == ".deferred";
}

std::vector<fs::path> pending(const fs::path& box) {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(box, ignored)) {
        if (entry.path().extension() != ".tmp") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// "__REPLY_TO__:FROM" and the body, with a line feed after a body that lacks one.
std::string render(const fs::path& file, const PollQuirks& quirks) {
    std::ifstream in(file, std::ios::binary);
    std::string sender;
    std::getline(in, sender);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text = "__REPLY_TO__:" + sender + "\n";
    if (quirks.reply_to_only) return text;
    text += body;
    if (body.empty() || body.back() != '\n') text += "\n";
    return text;
}

void print(const std::string& text, const PollQuirks& quirks) {
    if (quirks.bodies_to_stderr) {
        say("", text, 0);
    } else {
        say(text, "", 0);
    }
}

// `deliver`/`send TARGET SENDER [--deferred]`: stores the body, or drops it unless `keep`.
int store(const Args& args, bool keep) {
    const std::string& target = args.at(1);
    const std::string& sender = args.at(2);
    const bool deferred = std::find(args.begin(), args.end(), "--deferred") != args.end();
    const std::string body = read_stdin();
    if (keep) {
        const fs::path box = mailbox(target);
        fs::create_directories(box);
        const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
        // The time orders the messages; the random part keeps two senders' names apart.
        const std::string name =
            std::to_string(stamp) + "-" + std::to_string(std::random_device{}());
        const fs::path temporary = box / (name + ".tmp");
        std::ofstream(temporary, std::ios::binary) << sender << "\n" << body;
        fs::rename(temporary, box / (name + (deferred ? ".deferred" : ".msg")));
    }
    return say("", "SENT:" + target + "\n", 0);
}

// `poll ID [--setup]` with the given quirks.
int poll(const Args& args, const PollQuirks& quirks) {
    const fs::path box = mailbox(args.at(1));
    fs::create_directories(box);
    std::set<fs::path> echoed;
    bool first_look = true;
    for (;;) {
        bool wake = false;
        for (const fs::path& file : pending(box)) {
            if (first_look || !is_deferred(file) || quirks.wake_on_deferred) wake = true;
            if (is_deferred(file) && quirks.echo_deferred && echoed.insert(file).second) {
                print(render(file, quirks), quirks);
            }
        }
        first_look = false;
        if (wake) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (quirks.never_end) std::this_thread::sleep_for(std::chrono::seconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(quirks.wake_delay_ms));
    for (const fs::path& file : pending(box)) {
        const bool skip =
            echoed.contains(file) || (quirks.drop_deferred_on_wake && is_deferred(file));
        if (!skip && !quirks.print_nothing) print(render(file, quirks), quirks);
        fs::remove(file);
    }
    return quirks.wake_exit_code;
}

// A perch the stand-in made a mailbox for, or the reference tool registered.
bool known_perch(const std::string& id) {
    return fs::exists(mailbox(id)) || fs::exists(fs::path(data_home()) / "vorlery" / id);
}

}  // namespace

std::optional<int> stand_in(const Args& args, const PollQuirks& quirks, bool keep) {
    if (starts_with(args, {"poll"})) return poll(args, quirks);
    const bool messaging = starts_with(args, {"deliver"}) || starts_with(args, {"send"});
    const bool names_sender = args.size() > 2 && args[2] != "--deferred";
    if (messaging && names_sender && known_perch(args[1])) return store(args, keep);
    return std::nullopt;
}

}  // namespace wrappers
