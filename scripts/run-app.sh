#!/usr/bin/env bash
# Installs what Meterwick needs, builds it and starts it in the current desktop session.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" = 0 ] && [ -n "${SUDO_USER:-}" ]; then
    echo "run-app: started through sudo, Meterwick runs as root and reads root's home, not" \
         "$SUDO_USER's; for $SUDO_USER: sudo $here/install-deps.sh, then $0 without sudo" >&2
fi
"$here/install-deps.sh"
# Only the application: the test suite takes longer to build than the application itself.
dir=$(MW_TARGETS=meterwick "$here/build.sh" | tail -n 1)
# QtWebEngine refuses to start as root without this.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "run-app: no desktop session found; starting headless (the panel opens on the openPanel signal)"
    export QT_QPA_PLATFORM=offscreen
fi
# Without a session bus (a bare console), start one so the tray and signals work.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec dbus-run-session -- "$dir/src/app/meterwick"
fi
exec "$dir/src/app/meterwick"
