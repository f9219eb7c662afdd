#!/usr/bin/env bash
# Takes a picture of the label's items in a real tray: Xvfb, a private session bus, openbox and
# xfce4-panel (whose systray plugin hosts StatusNotifierItems), then the gallery's --tray mode.
# Needs xfce4-panel openbox x11-utils imagemagick (not installed by the build). MW_DISPLAY picks
# the X display number (default 57), so that several pictures can be taken at once. Usage:
#   tests/gallery/tray-screenshot.sh build/tests/gallery/meterwick-gallery OUT.png
set -euo pipefail
# shellcheck source=SCRIPTDIR/../support/tray-desktop.sh
source "$(dirname "$0")/../support/tray-desktop.sh"
gallery=$1 out=$2
scratch=$(mktemp -d); chmod 700 "$scratch"
export HOME=$scratch XDG_RUNTIME_DIR=$scratch XDG_CONFIG_HOME=$scratch/config DISPLAY=:${MW_DISPLAY:-57}
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$scratch"; }
trap cleanup EXIT
start_xserver
start_session_bus
start_xfce_tray clock
wait_for_watcher 30
QT_QPA_PLATFORM=xcb "$gallery" --tray 30 & pids+=($!)
sleep 10
import -window root -crop 1280x40+0+0 "$out"
sleep 0.35
import -window root -crop 1280x40+0+0 "${out%.png}-blink.png"
