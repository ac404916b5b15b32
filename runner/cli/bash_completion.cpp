#include "runner/cli/bash_completion.h"

#include <vector>

#include "runner/cli/option_table.h"

namespace runner {
namespace {

/// The script, with @NAME@ for what the option table and the program's name fill in.
constexpr std::string_view script_template =
    R"(# bash completion for @PROGRAM@, from the options it parses (@PROGRAM@ --bash-completion).
@FUNCTION@()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev= i
    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}
    # Bash splits "--option=VALUE" at "=" (COMP_WORDBREAKS): the option is then a word further
    # back.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi
    for (( i = 1; i < COMP_CWORD; i++ )); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            mapfile -t COMPREPLY < <(compgen -W "@TESTS@" -- "$cur")
            return 0
        fi
    done
    case $prev in
@VALUES@    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '@OPTIONS@' -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -W "@TESTS@" -- "$cur")
    fi
    return 0
}
complete -F @FUNCTION@ @PROGRAM@
)";

/// The names of the program's tests, as the program lists them itself, as a bash word list.
constexpr std::string_view test_names =
    R"($("${COMP_WORDS[0]}" --list --format terse 2>/dev/null))";

/// `text` with every `placeholder` replaced by `value`.
std::string filled(std::string text, std::string_view placeholder, std::string_view value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

/// What an option's value completes to.
enum class ValueKind { none, choices, file, test_name };

ValueKind value_kind(const OptionRow& row) {
    if (row.value_name.find('|') != std::string::npos) return ValueKind::choices;
    if (row.value_name == "FILE" || row.value_name == "PATH") return ValueKind::file;
    if (row.value_name == "PATTERN") return ValueKind::test_name;
    return ValueKind::none;
}

/// `program` as a bash function name: every character but a letter or digit becomes '_'.
std::string function_name(std::string_view program) {
    std::string name = "_";
    for (const char c : program) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return name + "_completion";
}

/// Appends `name` to the case pattern `pattern` ("--a|--b").
void add_to_pattern(std::string& pattern, const std::string& name) {
    pattern += (pattern.empty() ? "" : "|") + name;
}

/// The case branch that gives `reply` for the options of `pattern`; empty without options.
std::string branch(const std::string& pattern, const std::string& reply) {
    if (pattern.empty()) return "";
    return "        " + pattern + ")\n" + reply + "            return 0 ;;\n";
}

/// The reply of the words of `words` (a bash word list) that start with the current word.
std::string reply_from_words(std::string_view words) {
    return "            mapfile -t COMPREPLY < <(compgen -W \"" + std::string(words) +
           "\" -- \"$cur\")\n";
}

/// The case branches that complete the values of the options in `rows`.
std::string value_branches(const std::vector<OptionRow>& rows) {
    std::string branches;
    std::string files;
    std::string tests;
    std::string others;
    for (const OptionRow& row : rows) {
        switch (value_kind(row)) {
            case ValueKind::choices: {
                std::string words = row.value_name;
                for (char& c : words) c = c == '|' ? ' ' : c;
                branches += branch(row.name, reply_from_words(words));
                break;
            }
            case ValueKind::file:
                add_to_pattern(files, row.name);
                break;
            case ValueKind::test_name:
                add_to_pattern(tests, row.name);
                break;
            case ValueKind::none:
                add_to_pattern(others, row.name);
                break;
        }
    }
    return branches +
           branch(files,
                  "            compopt -o filenames 2>/dev/null\n"
                  "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n") +
           branch(tests, reply_from_words(test_names)) +
           branch(others, "            COMPREPLY=()\n");
}

}  // namespace

std::string bash_completion(std::string_view program, const RunnerExtension& extension) {
    std::vector<OptionRow> valued;
    std::string options;
    for (OptionRow& row : option_table(extension)) {
        if (row.hidden) continue;
        options += (options.empty() ? "" : " ") + row.name;
        if (!row.alias.empty()) options += ' ' + row.alias;
        if (row.takes_value()) valued.push_back(std::move(row));
    }
    std::string script = filled(std::string(script_template), "@VALUES@", value_branches(valued));
    script = filled(std::move(script), "@OPTIONS@", options);
    script = filled(std::move(script), "@TESTS@", test_names);
    script = filled(std::move(script), "@FUNCTION@", function_name(program));
    return filled(std::move(script), "@PROGRAM@", program);
}

}  // namespace runner
