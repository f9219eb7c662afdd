#!/usr/bin/env bash
# Runs one test program in a private world: its own runtime folder, the offscreen platform at one
# device pixel per point, no session bus unless asked, and on request a private D-Bus session
# (--dbus), an unlocked Secret Service keyring on it (--keyring, implies --dbus), an X server
# (--xvfb), whose windows may draw with OpenGL (--gl), or another scale (--scale 2).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

want_dbus=0 want_keyring=0 want_xvfb=0 want_gl=0 scale=
while [ $# -gt 0 ]; do
    case "$1" in
        --dbus) want_dbus=1 ;;
        --keyring) want_keyring=1; want_dbus=1 ;;
        --xvfb) want_xvfb=1 ;;
        --gl) want_gl=1 ;;
        --scale)
            [ $# -gt 1 ] || { echo "run-isolated: --scale needs a factor" >&2; exit 2; }
            scale=$2; shift ;;
        --) shift; break ;;
        *) echo "run-isolated: unknown flag $1" >&2; exit 2 ;;
    esac
    shift
done

scratch=$(mktemp -d)
chmod 700 "$scratch"
cleanup() { rm -rf "$scratch"; }
trap cleanup EXIT

# What the developer's own desktop session tells programs (its displays, Wayland or X11, which
# desktop, its Qt platform, scale, font size, screens, theme and input method) is not the test's:
# the same run gives the same result in a terminal of any desktop, and nothing reaches the
# caller's own display. Only what this script's flags ask for is set again below.
for name in $(compgen -e); do
    case "$name" in
        QT_LOGGING_RULES) ;;
        QT_* | QML_* | QML2_*) unset "$name" ;;
    esac
done
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET XAUTHORITY SESSION_MANAGER XMODIFIERS \
      XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION \
      KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID

export XDG_RUNTIME_DIR="$scratch"
export QT_QPA_PLATFORM=offscreen
if [ -n "$scale" ]; then
    export QT_SCALE_FACTOR="$scale"
fi
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu --no-first-run --disable-background-networking --disable-component-update --disable-sync --disable-domain-reliability"
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-qt.webenginecontext.debug=false}"
# Without a bus of our own, make sure nothing finds or auto-launches one; the host's system bus
# (logind, power profiles) is never the test's either.
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/meterwick-test"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent/meterwick-test-system"

inner=("$@")
if [ "$want_keyring" = 1 ]; then
    inner=(bash -c '
        export HOME="$MW_KEYRING_HOME"
        printf "%s" "test-keyring" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
        echo $! > "$MW_KEYRING_HOME/pid"
        for _ in $(seq 1 100); do
            dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
            sleep 0.1
        done
        "$@"; status=$?
        kill "$(cat "$MW_KEYRING_HOME/pid")" 2>/dev/null
        exit $status' keyring "${inner[@]}")
    export MW_KEYRING_HOME="$scratch/keyring-home"
    mkdir -p "$MW_KEYRING_HOME"
fi
if [ "$want_dbus" = 1 ]; then
    unset DBUS_SESSION_BUS_ADDRESS
    # Our own bus configuration lists no service folder: the host's installed services are never
    # started on this bus.
    inner=(dbus-run-session --config-file="$here/test-session-bus.conf" -- "${inner[@]}")
fi
if [ "$want_xvfb" = 1 ]; then
    export QT_QPA_PLATFORM=xcb
    # Only the browser engine's windows draw with OpenGL (their tests ask for it): elsewhere the
    # host's GL driver, which keeps memory the sanitizer build reports, stays out of the test.
    if [ "$want_gl" = 1 ]; then
        export QT_XCB_GL_INTEGRATION=xcb_glx
    else
        export QT_XCB_GL_INTEGRATION=none
    fi
    inner=(xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "${inner[@]}")
fi
status=0
"${inner[@]}" || status=$?
exit $status
