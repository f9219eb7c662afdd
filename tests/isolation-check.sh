#!/usr/bin/env bash
# Runs probes through run-isolated.sh from a terminal of a HiDPI Wayland desktop (its platform,
# scale, font size, theme and displays exported) and checks that each probe gets the platform and
# scale its flags ask for and nothing of the caller's. Usage: isolation-check.sh RUNNER
set -euo pipefail
runner=$1
fail() { echo "isolation-check: $*" >&2; exit 1; }

export QT_QPA_PLATFORM=wayland QT_SCALE_FACTOR=2 QT_FONT_DPI=144 QT_SCREEN_SCALE_FACTORS="DP-1=2" \
       QT_ENABLE_HIGHDPI_SCALING=1 QT_QPA_PLATFORMTHEME=gtk3 QT_STYLE_OVERRIDE=Fusion \
       QT_IM_MODULE=ibus XMODIFIERS=@im=ibus DISPLAY=:0 WAYLAND_DISPLAY=wayland-0 \
       XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true

# What a probe sees: the Qt variables and the displays, one per line.
probe='env | grep -E "^(QT_[A-Z_]*|DISPLAY|WAYLAND_DISPLAY|XMODIFIERS|XDG_SESSION_TYPE|XDG_CURRENT_DESKTOP|KDE_FULL_SESSION)=" |
       grep -v "^QT_LOGGING_RULES=" | sort'

# expect FLAGS… -- LINES…: the probe run with FLAGS sees exactly LINES (a DISPLAY line as
# "DISPLAY=private": any display but the caller's).
expect() {
    local flags=()
    while [ "$1" != -- ]; do flags+=("$1"); shift; done
    shift
    local seen wanted
    seen=$("$runner" "${flags[@]}" -- bash -c "$probe" |
           sed -E '/^DISPLAY=:0$/!s/^DISPLAY=.+$/DISPLAY=private/')
    wanted=$(printf '%s\n' "$@" | sort)
    [ "$seen" = "$wanted" ] ||
        fail "with flags '${flags[*]}' the test saw:"$'\n'"$seen"$'\n'"instead of:"$'\n'"$wanted"
}

expect -- QT_QPA_PLATFORM=offscreen
expect --scale 2 -- QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2
expect --xvfb -- QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none DISPLAY=private
expect --xvfb --gl --scale 1.5 -- QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=xcb_glx \
       QT_SCALE_FACTOR=1.5 DISPLAY=private
echo "isolation-check: every probe got only what its flags ask for"
