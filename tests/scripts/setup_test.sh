#!/bin/bash
# Runs scripts/setup against stand-ins for apt-get, dpkg-query, id, sudo and
# sleep (the only commands on its PATH besides bash, env and grep), so nothing is
# installed and no time passes: another apt holding a lock is waited for,
# giving up after the last try with apt's own message; any other fault stops at
# once; without root and without sudo one line says what to run instead.
# Usage: setup_test.sh SETUP_SCRIPT
set -u
setup=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

bin=$tmp/bin
mkdir "$bin"
for tool in bash env grep; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
stand_in() {  # stand_in NAME BODY: a command on the PATH that runs BODY
    printf '#!%s\n%s\n' "$(command -v bash)" "$2" > "$bin/$1"
    chmod +x "$bin/$1"
}
stand_in dpkg-query 'exit 1'                     # nothing is installed
stand_in id 'echo "$FAKE_UID"'
stand_in sleep 'echo "sleep $*" >> "$LOG"'
# apt-get fails with "$FAKE_APT_ERROR" on its first $FAKE_APT_FAILS calls.
stand_in apt-get '
calls=0
[ ! -f "$COUNT" ] || read -r calls < "$COUNT"
calls=$((calls + 1))
echo "$calls" > "$COUNT"
echo "apt-get $*" >> "$LOG"
if [ "$calls" -le "$FAKE_APT_FAILS" ]; then echo "$FAKE_APT_ERROR" >&2; exit 100; fi
echo "apt output"'
sudo_stand_in='echo "sudo $*" >> "$LOG"; exec "$@"'

locked='E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)
E: Unable to lock directory /var/lib/apt/lists/'
missing_package='E: Unable to locate package qt6-base-dev'

# run UID SUDO FAILS ERROR: scripts/setup with one package to install; sets
# $status, $out, $err and $log (the commands the stand-ins were asked to run).
run() {
    rm -f "$bin/sudo" "$tmp/log" "$tmp/count"
    [ "$2" = no-sudo ] || stand_in sudo "$sudo_stand_in"
    status=0
    out=$(env -i PATH="$bin" LOG="$tmp/log" COUNT="$tmp/count" FAKE_UID="$1" FAKE_APT_FAILS="$3" \
          FAKE_APT_ERROR="$4" bash "$setup" 2>"$tmp/err") || status=$?
    err=$(cat "$tmp/err")
    log=$(cat "$tmp/log" 2>/dev/null)
}
count() { grep -c "$1" <<<"$log"; }

# Another apt holds the lists' lock for two tries: then it goes on, said once.
run 0 no-sudo 2 "$locked"
[ "$status" -eq 0 ] || fail "lock freed: exit $status ($err)"
[ "$(count '^apt-get .*update')" -eq 3 ] && [ "$(count '^apt-get .*install')" -eq 1 ] ||
    fail "lock freed: expected 3 updates and 1 install, ran: $log"
[ "$err" = "Waiting for another apt to finish: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" ] ||
    fail "lock freed: said \"$err\""
grep -q -- '-o DPkg::Lock::Timeout=[1-9]' <<<"$log" || fail "apt-get does not wait for dpkg's lock: $log"
grep -q 'apt output' <<<"$out" || fail "apt-get's output is not shown: $out"

# The lock is never freed: it gives up after 5 minutes of tries, with apt's message.
run 0 no-sudo 1000 "$locked"
[ "$status" -eq 100 ] || fail "lock held: exit $status"
[ "$(count '^apt-get')" -eq 60 ] && [ "$(count '^sleep 5$')" -eq 59 ] ||
    fail "lock held: expected 60 tries 5 s apart, ran $(count '^apt-get') with $(count '^sleep') pauses"
[ "$(tail -n 2 <<<"$err")" = "$locked" ] || fail "lock held: apt's message is not shown last: $err"

# Any other fault stops at once, in apt's words.
run 0 no-sudo 1 "$missing_package"
[ "$status" -eq 100 ] && [ "$(count '^apt-get')" -eq 1 ] && [ "$err" = "$missing_package" ] ||
    fail "other fault: exit $status after $(count '^apt-get') runs, said \"$err\""

# Not root, and no sudo: one line, the command to run as root; apt is not run.
run 1000 no-sudo 0 ""
[ "$status" -eq 1 ] && [ -z "$log" ] || fail "no sudo: exit $status, ran: $log"
[ "$(wc -l <<<"$err")" -eq 1 ] && [[ $err == *"su -c 'apt-get update && apt-get install -y --no-install-recommends "*"qt6-base-dev"*"'"* ]] ||
    fail "no sudo: said \"$err\""

# Not root, with sudo: apt-get runs through sudo.
run 1000 sudo 0 ""
[ "$status" -eq 0 ] && [ "$(count '^sudo env DEBIAN_FRONTEND=noninteractive apt-get')" -eq 2 ] ||
    fail "sudo: exit $status, ran: $log"

[ "$failures" -eq 0 ] && echo "scripts/setup waits for apt's locks and says what to run without sudo"
exit "$failures"
