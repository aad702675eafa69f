#!/bin/bash
# Drives the bash completion of sorvane-cli as bash does on Tab: the words typed
# so far in COMP_WORDS, then the words it offers, and whether bash goes on to
# complete a file name (when it offers none and leaves the "default" option on).
# Usage: completion_test.sh SORVANE_CLI COMPLETION_FILE
set -u
cli=$1
source "$2"
failures=0

# compopt only works while bash completes: record what the completion asks of it.
compopt() { options="$*"; }

# check EXPECTED FILES WORD...: the words offered for the last WORD, and
# whether file names are completed ("files" or "no-files").
check()
{
    local expected=$1 files=$2
    shift 2
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    options=""
    _sorvane_cli
    local offered="${COMPREPLY[*]}" got_files=files
    [[ -z $offered && $options != *"+o default"* ]] || got_files=no-files
    if [[ $offered != "$expected" || $got_files != "$files" ]]; then
        echo "sorvane-cli $* <Tab>: offered \"$offered\" ($got_files), expected \"$expected\" ($files)"
        failures=$((failures + 1))
    fi
}

#     offered                                  files     typed
check "info set apply fix-checksum search diff validate dump" \
                                               no-files  ""
check "fix-checksum"                           no-files  f
check "--help --version"                       no-files  --
check "--tv-mode --timing"                     no-files  set card.rom --t
check "NTSC PAL PAL-M PAL-N"                   no-files  set card.rom --tv-mode ""
check "PAL-M PAL-N"                            no-files  set card.rom --tv-mode PAL-
check "on off"                                 no-files  set --soft-tv ""
check "Hynix Samsung"                          no-files  set card.rom --memory-voltage ""
check ""                                       no-files  set card.rom --core-clock ""
check ""                                       no-files  set card.rom --message-color ""
check ""                                       files     set card.rom -o ""
check ""                                       files     set card.rom --output ""
check ""                                       files     set ""
check ""                                       files     set --in-place ""
check ""                                       files     info --json ""
check "--json"                                 no-files  info --j
check "--ignore-case --int"                    no-files  search card.rom --i
check ""                                       files     search -i ""
check ""                                       files     apply - ""

[[ $failures -eq 0 ]] && echo "the completion offers what sorvane-cli --help lists"
exit "$failures"
