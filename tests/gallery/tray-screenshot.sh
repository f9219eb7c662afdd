#!/usr/bin/env bash
# Takes a picture of the label's items in a real tray: Xvfb, a private session bus, openbox and
# xfce4-panel (whose systray plugin hosts StatusNotifierItems), then the gallery's --tray mode.
# Needs xfce4-panel openbox imagemagick (not installed by the build). MW_DISPLAY picks the X
# display number (default 57), so that several pictures can be taken at once. Usage:
#   tests/gallery/tray-screenshot.sh build/tests/gallery/meterwick-gallery OUT.png
set -euo pipefail
gallery=$1 out=$2
scratch=$(mktemp -d); chmod 700 "$scratch"
export HOME=$scratch XDG_RUNTIME_DIR=$scratch XDG_CONFIG_HOME=$scratch/config DISPLAY=:${MW_DISPLAY:-57}
conf=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
mkdir -p "$conf"
cat > "$conf/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
        <value type="int" value="3"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
    <property name="plugin-3" type="string" value="clock"/>
  </property>
</channel>
XML
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$scratch"; }
trap cleanup EXIT
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp & pids+=($!)
sleep 1
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | { read -r a; read -r p; echo "export DBUS_SESSION_BUS_ADDRESS=$a; bus_pid=$p"; })"
pids+=("$bus_pid")
openbox & pids+=($!)
sleep 1
xfce4-panel & pids+=($!)
# The systray plugin takes the watcher's name once the panel is up.
for _ in $(seq 60); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.5
done
QT_QPA_PLATFORM=xcb "$gallery" --tray 30 & pids+=($!)
sleep 10
import -window root -crop 1280x40+0+0 "$out"
sleep 0.35
import -window root -crop 1280x40+0+0 "${out%.png}-blink.png"
