#!/usr/bin/env bash
# Runs meterwick-bench-trayhost on a desktop of its own: Xvfb, a private session bus, and a real
# tray host. HOST is xfce (openbox and xfce4-panel, whose systray plugin hosts
# StatusNotifierItems), gnome (GNOME Shell on X11 with the AppIndicator extension) or plasma
# (KDE Plasma's plasmashell, kded5 keeping the watcher). None is installed by the build:
#   apt-get install xfce4-panel openbox x11-utils                         (xfce)
#   apt-get install gnome-shell gnome-shell-extension-appindicator xdotool (gnome)
#   apt-get install plasma-workspace plasma-desktop                       (plasma)
# The tray host, the session bus and the X server are watched. Usage:
#   bench/tray-host-bench.sh xfce|gnome|plasma build/bench/meterwick-bench-trayhost [SECONDS]
set -euo pipefail
# shellcheck source=SCRIPTDIR/../tests/support/tray-desktop.sh
source "$(dirname "$0")/../tests/support/tray-desktop.sh"
host=$1 bench=$2 seconds=${3:-20}
display=
for n in $(seq 60 99); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
done
scratch=$(mktemp -d); chmod 700 "$scratch"
# The folders go before the bus starts: services it starts (dconf) write into this home.
export HOME=$scratch XDG_RUNTIME_DIR=$scratch XDG_CONFIG_HOME=$scratch/config \
    XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache DISPLAY=:$display
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

start_xserver
start_session_bus

case $host in
xfce)
    # shellcheck disable=SC2119 # no plugins beside the tray
    start_xfce_tray
    ;;
gnome)
    # GNOME Shell dies in its login-manager code without a system bus: an empty one of our own.
    cat > "$scratch/system.conf" <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$scratch/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
XML
    dbus-daemon --config-file="$scratch/system.conf" --fork --print-pid=1 > "$scratch/system.pid"
    pids+=("$(cat "$scratch/system.pid")")
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$scratch/system_bus
    gsettings set org.gnome.shell disable-user-extensions false
    gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']"
    gnome-shell --x11 --replace --sm-disable > "$scratch/shell.log" 2>&1 & tray=$!
    pids+=("$tray")
    ;;
plasma)
    # kded5 keeps the watcher; plasmashell lays out its default desktop, whose bottom panel
    # has the system tray.
    kded5 > "$scratch/kded.log" 2>&1 & pids+=($!)
    # Outside a Plasma session kded5 loads the watcher only when asked.
    for _ in $(seq 60); do
        dbus-send --session --print-reply --dest=org.kde.kded5 /kded org.kde.kded5.loadModule \
            string:statusnotifierwatcher >/dev/null 2>&1 && break
        sleep 0.5
    done
    plasmashell --no-respawn > "$scratch/shell.log" 2>&1 & tray=$!
    pids+=("$tray")
    ;;
*)
    echo "unknown host: $host (xfce, gnome or plasma)" >&2
    exit 2
    ;;
esac

# The host takes the watcher's name once it is up.
wait_for_watcher 60
if [[ $host == gnome ]]; then
    # Out of the overview it starts in, onto the desktop with its top bar.
    sleep 3
    xdotool key Escape
fi
# The watcher is up before the shell has drawn its panel and calmed down: the benchmark waits
# until the host, the bus and the X server are idle before its first watch.
QT_QPA_PLATFORM=xcb "$bench" --seconds "$seconds" --watch host="$tray" --watch bus="$bus" \
    --watch xserver="$xserver"
