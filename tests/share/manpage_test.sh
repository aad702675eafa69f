#!/bin/sh
# Checks a manual page made by help2man against the program's --help: every
# option the program lists is named on the page, and for sorvane-cli every
# subcommand has its own part on the page naming each of its options.
# Usage: manpage_test.sh PROGRAM PAGE
set -eu
program=$1
page=$2
failures=0

# The page as text: roff's minus signs, font changes and spacing marks taken out.
text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\f([A-Z][A-Z]//g' -e 's/\\[,/&]//g' "$page")

# The options of a help text, one a line ("-o,--output OUT Excludes: ..." gives
# -o and --output; "-h, --help" gives -h and --help).
options()
{
    sed -n 's/^  \(-[^ ,]*\)\(, \{0,1\}\(-[^ ]*\)\)\{0,1\}.*/\1 \3/p' | tr ' ' '\n' | sed '/^$/d'
}

# Counts a failure for each option of HELP that PART does not name. (No pipe
# into it: the count would stay in the pipe's subshell.)
expect_options()
{
    where=$1
    help=$2
    part=$3
    for option in $(printf '%s\n' "$help" | options); do
        if ! printf '%s\n' "$part" | grep -Eq -e "(^|[^-A-Za-z0-9])$option([^-A-Za-z0-9]|\$)"; then
            echo "$page: $where: $option is missing"
            failures=$((failures + 1))
        fi
    done
}

top=$("$program" --help)
[ -n "$(printf '%s\n' "$top" | options)" ] || { echo "$program --help lists no options"; exit 1; }
expect_options "$(basename "$program")" "$top" "$(printf '%s\n' "$text" | sed '/^\.SH COMMANDS/,$d')"

commands=$(printf '%s\n' "$top" | sed -n '/^Subcommands:$/,/^$/s/^  \([a-z][-a-z]*\) .*/\1/p')
for command in $commands; do
    # The command's part: from its heading to the next heading.
    part=$(printf '%s\n' "$text" |
        sed -n "/^\.SS \"[^ ]* $command /,/^\.S[SH] /p" | sed '1!{/^\.S[SH] /d;}')
    if [ -z "$part" ]; then
        echo "$page: no part for the subcommand $command"
        failures=$((failures + 1))
        continue
    fi
    expect_options "$command" "$("$program" "$command" --help)" "$part"
done

[ "$failures" -eq 0 ] && echo "$page names every option of $(basename "$program")"
exit "$failures"
