#!/bin/bash
# Registers the file type of video BIOS images in a private copy of the desktop's
# MIME database, as a package's install does (update-mime-database,
# update-desktop-database), and asks the desktop's own readers what each sample
# file is: GLib (`gio info`) and xdg-mime (which reads the database with
# File::MimeInfo's `mimetype` outside GNOME and KDE). A made-up image, named .rom
# or .bin, is application/x-xgi-vbios; a program, random bytes, a file that
# only starts with 55 AA and the option ROM of a network card keep the type
# they have without our file. The desktop entry opens our type and the type
# libmagic (`file`, xdg-mime without `mimetype`) gives every option ROM,
# application/x-ibm-rom, and the AppStream data names the same types.
# Nothing is read from or written to the user's own settings.
# Usage: mime_test.sh MIME_XML DESKTOP_ENTRY METAINFO BIN_DIR
# (BIN_DIR holds sorvane, which the desktop entry runs, and sorvane-cli, used
# as a sample program.)
set -u
mime_xml=$1 desktop=$2 metainfo=$3 bin=$4
ours=application/x-xgi-vbios
option_rom=application/x-ibm-rom
sample_image="$(cd "$(dirname "$0")/../.." && pwd)/scripts/sample-image"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

# isolated DATABASE COMMAND...: runs COMMAND with only DATABASE's types and applications.
isolated() {
    local data="$tmp/$1"
    shift
    env XDG_DATA_HOME="$data" XDG_DATA_DIRS="$data" XDG_CONFIG_HOME="$tmp/config" \
        XDG_CONFIG_DIRS="$tmp/config" XDG_CACHE_HOME="$tmp/cache" XDG_CURRENT_DESKTOP=X-Generic \
        GIO_USE_VFS=local PATH="$bin:$PATH" "$@"
}
# database NAME [PACKAGE_XML]: the desktop's own types, with ours when given.
database() {
    mkdir -p "$tmp/$1/mime/packages"
    cp /usr/share/mime/packages/freedesktop.org.xml "$tmp/$1/mime/packages/"
    [ $# -lt 2 ] || cp "$2" "$tmp/$1/mime/packages/sorvane.xml"
    # A package file it cannot read is only warned about: the type would be missing.
    local warnings
    warnings=$(isolated "$1" update-mime-database "$tmp/$1/mime" 2>&1) || fail "update-mime-database failed: $warnings"
    [ -z "$warnings" ] || fail "update-mime-database warns: $warnings"
}
database without
database with "$mime_xml"
mkdir -p "$tmp/with/applications"
cp "$desktop" "$tmp/with/applications/sorvane.desktop"
isolated with update-desktop-database "$tmp/with/applications" || fail "update-desktop-database failed"

# said_by READER DATABASE FILE: sets $said to what READER (gio or xdg-mime)
# calls FILE; anything it says on standard error (a database it cannot read) is a fault.
said_by() {
    case $1 in
        gio) said=$(isolated "$2" gio info -a standard::content-type "$3" 2>"$tmp/stderr" |
                    sed -n 's/^ *standard::content-type: //p') ;;
        xdg-mime) said=$(isolated "$2" xdg-mime query filetype "$3" 2>"$tmp/stderr") ;;
    esac
    [ ! -s "$tmp/stderr" ] || fail "$1 on $(basename "$3") complains: $(head -c 300 "$tmp/stderr")"
}

# The samples: a made-up image, then files that are not video BIOS images.
samples=$tmp/samples
mkdir "$samples"
bash "$sample_image" "$samples/sample.rom"
cp "$samples/sample.rom" "$samples/sample.bin"
cp "$bin/sorvane-cli" "$samples/program.bin"
LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 512; i++) printf "%c", int(rand() * 256) }' > "$samples/random.bin"
{ printf '\125\252'; head -c 510 "$samples/random.bin"; } > "$samples/signature.bin"
# The image's PCI data structure lies at 0x100: its base class (0x10F) 02 is a network controller.
cp "$samples/sample.rom" "$samples/network.rom"
printf '\002' | dd of="$samples/network.rom" bs=1 seek=271 conv=notrunc status=none

#  sample          an image of ours?
cases=(
   "sample.rom     yes"
   "sample.bin     yes"
   "program.bin    no"
   "random.bin     no"
   "signature.bin  no"
   "network.rom    no"
)
for case in "${cases[@]}"; do
    read -r name is_ours <<<"$case"
    file=$samples/$name
    line="$name:"
    for reader in gio xdg-mime; do
        said_by "$reader" with "$file"
        with=$said
        line="$line $reader $with,"
        if [ "$is_ours" = yes ]; then
            [ "$with" = "$ours" ] || fail "$reader calls $name $with, not $ours"
        else
            said_by "$reader" without "$file"
            without=$said
            [ "$with" = "$without" ] && [ "$with" != "$ours" ] ||
                fail "$reader calls $name $with with our type registered, $without without it"
        fi
    done
    ! command -v file >/dev/null || line="$line libmagic (file, xdg-mime without mimetype) $(file --brief --mime-type "$file")"
    echo "$line"
done

# Who opens what: xdg-mime reads the desktop entries, GLib the cache that
# update-desktop-database makes of them (and only the entries whose program is on PATH).
for opened in "$ours" "$option_rom"; do
    grep -qE "^MimeType=(.*;)?$opened;" "$desktop" || fail "the desktop entry does not open $opened"
    grep -q "<mediatype>$opened</mediatype>" "$metainfo" || fail "$metainfo does not provide $opened"
    default=$(isolated with xdg-mime query default "$opened")
    [ "$default" = sorvane.desktop ] || fail "xdg-mime opens $opened with \"$default\", not sorvane.desktop"
    isolated with gio mime "$opened" | grep -qx $'\tsorvane.desktop' ||
        fail "gio does not offer sorvane.desktop for $opened: $(isolated with gio mime "$opened" 2>&1)"
done

[ "$failures" -eq 0 ] && echo "$ours: the image is ours, the other samples keep their type; Sorvane opens $ours and $option_rom"
exit "$failures"
