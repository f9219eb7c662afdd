# shellcheck shell=bash
# A desktop of its own for a script that needs a real tray host (sourced, not run): Xvfb, a
# private session bus, and openbox with xfce4-panel, whose systray plugin hosts
# StatusNotifierItems (xprop, of x11-utils, tells when openbox is up). The caller exports
# DISPLAY and the XDG folders first, keeps the pids of what is started in its array `pids` and
# ends them on exit.

# Starts Xvfb on $DISPLAY and waits for its socket; its pid in `xserver`.
start_xserver() {
    Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp &
    xserver=$!
    pids+=("$xserver")
    for _ in $(seq 100); do
        [[ -e /tmp/.X11-unix/X${DISPLAY#:} ]] && break
        sleep 0.1
    done
}

# Starts a private session bus and exports its address; its pid in `bus`.
start_session_bus() {
    eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
        { read -r a; read -r p; echo "export DBUS_SESSION_BUS_ADDRESS=$a; bus=$p"; })"
    pids+=("$bus")
}

# Writes one panel along the top of the screen to $XDG_CONFIG_HOME: a separator that pushes the
# systray to the right, then the plugins named as arguments (for example clock).
write_xfce_panel_config() {
    local conf=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    local extras=("$@") ids='' plugins='' id
    for ((id = 1; id <= 2 + ${#extras[@]}; id++)); do
        ids+="        <value type=\"int\" value=\"$id\"/>"$'\n'
    done
    for ((id = 3; id <= 2 + ${#extras[@]}; id++)); do
        plugins+="    <property name=\"plugin-$id\" type=\"string\""
        plugins+=" value=\"${extras[id - 3]}\"/>"$'\n'
    done
    mkdir -p "$conf"
    cat > "$conf/xfce4-panel.xml" <<XML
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
${ids}      </property>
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
${plugins}  </property>
</channel>
XML
}

# Starts openbox and, once it manages the screen (so that the panel's struts and place are
# its), xfce4-panel with that panel; the panel's pid in `tray`. Arguments as for
# write_xfce_panel_config.
start_xfce_tray() {
    write_xfce_panel_config "$@"
    openbox &
    pids+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xfce4-panel &
    tray=$!
    pids+=("$tray")
}

# Waits up to `$1` seconds for the tray host to take the watcher's name, which it does once it
# is up.
wait_for_watcher() {
    for _ in $(seq $(($1 * 2))); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null |
            grep -q 'boolean true' && break
        sleep 0.5
    done
}
