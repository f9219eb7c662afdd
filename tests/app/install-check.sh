#!/usr/bin/env bash
# Installs the application into a temporary prefix and checks what a desktop needs from it:
# the executable, a desktop entry named after the desktop file the application declares (with
# an Exec under that prefix, valid by desktop-file-validate) and the icon in every hicolor size.
# Usage: install-check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install-check: $*" >&2; exit 1; }

# The component alone: the build's own install_manifest.txt (a real install's record) stays.
cmake --install "$build" --prefix "$prefix" --component meterwick >/dev/null

id=$(grep -o 'setDesktopFileName(QStringLiteral("[^"]*")' "$source/src/app/main.cpp" |
     sed 's/.*("\(.*\)")/\1/')
[ -n "$id" ] || fail "main.cpp declares no desktop file name"
entry="$prefix/share/applications/$id.desktop"
[ -x "$prefix/bin/meterwick" ] || fail "no executable at $prefix/bin/meterwick"
[ -f "$entry" ] || fail "no desktop entry at $entry"
desktop-file-validate "$entry" || fail "desktop-file-validate refused $entry"
grep -qx "Exec=$prefix/bin/meterwick" "$entry" || fail "Exec does not name the installed program"
grep -qx "Icon=$id" "$entry" || fail "Icon is not $id"

for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$icon" ] || fail "no icon at $icon"
    # A PNG whose header (IHDR, bytes 16-23) gives the folder's size as width and height.
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        fail "$icon is not a PNG"
    dims=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')
    read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$dims"
    width=$(( (w1 << 24) | (w2 << 16) | (w3 << 8) | w4 ))
    height=$(( (h1 << 24) | (h2 << 16) | (h3 << 8) | h4 ))
    [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
        fail "$icon is ${width}x${height}, not ${size}x${size}"
done
echo "install-check: $prefix holds the program, $id.desktop and its icons"
