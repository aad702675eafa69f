#!/bin/sh
# Registers the file type of BIOS images as a package's install does
# (update-mime-database) and checks what the database then holds: the .bin and
# .rom names and the 55 AA signature lead to application/x-xgi-vbios, and the
# desktop entry and the AppStream data name that same type.
# Usage: mime_test.sh SHARE_SOURCE_DIR METAINFO
set -eu
share=$1
metainfo=$2
type=application/x-xgi-vbios
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

mkdir -p "$tmp/mime/packages"
cp "$share/sorvane-mime.xml" "$tmp/mime/packages/sorvane.xml"
# A package file it cannot read is only warned about: the type would be missing.
warnings=$(XDG_DATA_DIRS="$tmp" XDG_DATA_HOME="$tmp" update-mime-database "$tmp/mime" 2>&1) ||
    fail "update-mime-database failed: $warnings"
[ -z "$warnings" ] || fail "update-mime-database warns: $warnings"

for glob in '*.bin' '*.rom'; do
    grep -qxF "50:$type:$glob" "$tmp/mime/globs2" || fail "$glob does not lead to $type"
done
# The only rule of this database: at offset 0 the 2 bytes 55 AA (octal 125 252).
printf 'MIME-Magic\000\n[50:%s]\n>0=\000\002\125\252\n' "$type" > "$tmp/expected"
cmp -s "$tmp/expected" "$tmp/mime/magic" || fail "the magic rule is not 55 AA at offset 0: $(od -c "$tmp/mime/magic")"
grep -qx "MimeType=$type;" "$share/sorvane.desktop" || fail "sorvane.desktop does not open $type"
grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "$metainfo does not provide $type"

[ "$failures" -eq 0 ] && echo "$type: globs, magic, desktop entry and AppStream data agree"
exit "$failures"
