#include "report/bash_completion.h"

#include <algorithm>

#include "report/command_line.h"

namespace report {
namespace {

constexpr std::string_view script_head =
    R"(# bash completion for vorl-suite-report (vorl-suite-report --bash-completion).
_vorl_suite_report_completion()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev= command= i
    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}
    # Bash splits "--option=VALUE" at "=": the option is then a word further back.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi
    for (( i = 1; i < COMP_CWORD; i++ )); do
        case ${COMP_WORDS[i]} in
            @COMMANDS_PATTERN@) command=${COMP_WORDS[i]}; break ;;
        esac
    done
    if [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W '@COMMANDS@ --help --version' -- "$cur")
        return 0
    fi
    case $prev in
@VALUES@    esac
    if [[ $cur == -* ]]; then
        case $command in
@OPTIONS@        esac
        return 0
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return 0
}
complete -F _vorl_suite_report_completion vorl-suite-report
)";

std::string filled(std::string text, std::string_view placeholder, std::string_view value) {
    const std::size_t at = text.find(placeholder);
    return text.replace(at, placeholder.size(), value);
}

/// The case branches that complete an option's value: its choices, or file names.
std::string value_branches() {
    std::string files;
    std::string branches;
    for (const OptionInfo& option : option_table()) {
        if (option.value_name.empty()) continue;
        std::string pattern = option.name;
        if (!option.alias.empty()) pattern += '|' + option.alias;
        if (option.value_name.find('|') != std::string::npos) {
            std::string words = option.value_name;
            std::replace(words.begin(), words.end(), '|', ' ');
            branches += "        " + pattern + ")\n";
            branches +=
                "            mapfile -t COMPREPLY < <(compgen -W '" + words + "' -- \"$cur\")\n";
            branches += "            return 0 ;;\n";
        } else {
            files += (files.empty() ? "" : "|") + pattern;
        }
    }
    return branches + "        " + files +
           ")\n            compopt -o filenames 2>/dev/null\n"
           "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "            return 0 ;;\n";
}

/// The case branches that offer each command's options.
std::string option_branches() {
    std::string branches;
    for (const CommandInfo& command : command_table()) {
        std::string words;
        for (const OptionInfo& option : option_table()) {
            if (!option.serves(command.command)) continue;
            words += (words.empty() ? "" : " ") + option.name;
            if (!option.alias.empty()) words += ' ' + option.alias;
        }
        branches += "            " + command.name + ") mapfile -t COMPREPLY < <(compgen -W '" +
                    words + "' -- \"$cur\") ;;\n";
    }
    return branches;
}

}  // namespace

std::string bash_completion() {
    std::string names;
    for (const CommandInfo& command : command_table()) {
        names += (names.empty() ? "" : " ") + command.name;
    }
    std::string pattern = names;
    std::replace(pattern.begin(), pattern.end(), ' ', '|');
    std::string script = filled(std::string(script_head), "@COMMANDS_PATTERN@", pattern);
    script = filled(std::move(script), "@COMMANDS@", names);
    script = filled(std::move(script), "@VALUES@", value_branches());
    return filled(std::move(script), "@OPTIONS@", option_branches());
}

}  // namespace report
