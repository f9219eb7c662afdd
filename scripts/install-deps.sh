#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Meterwick (as root).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t packages < <(grep -v '^\s*#' "$here/packages.txt" | sed '/^\s*$/d')

# A package is present once dpkg has configured it: status "installed", or "triggers-pending" /
# "triggers-awaited" (configured, with trigger processing still to run, as while another package
# manager works). Whatever is wanted of it (install, hold, deinstall) changes nothing on disk;
# "unpacked", "half-configured", "half-installed", "config-files" and a package that needs to be
# reinstalled are not usable. One line per installed architecture; any one will do.
present() {
    dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null |
        awk '$2 == "ok" && ($3 == "installed" || $3 == "triggers-pending" ||
                            $3 == "triggers-awaited") { found = 1 } END { exit !found }'
}
missing=()
for p in "${packages[@]}"; do
    present "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi
if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing ${missing[*]}; install them as root: sudo $0" >&2
    exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
