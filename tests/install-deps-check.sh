#!/usr/bin/env bash
# Runs scripts/install-deps.sh over a package list of its own, with dpkg-query answering each
# package's status from a table (as dpkg's database would), `id` saying root and apt-get only
# recording what it was asked to install, and checks that exactly the packages dpkg has not
# configured are installed. Usage: install-deps-check.sh SCRIPTS_DIR
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install-deps-check: $*" >&2; exit 1; }

mkdir -p "$work/scripts" "$work/bin" "$work/status"
cp "$scripts/install-deps.sh" "$work/scripts/"

# package|status lines as `dpkg-query -W -f='${Status}\n'` prints them ("\n" between the lines
# of a package installed for two architectures); no status: dpkg knows no such package.
table=(
    "configured|install ok installed"
    "held|hold ok installed"
    "to-remove|deinstall ok installed"
    "own-triggers-pending|install ok triggers-pending"
    "awaits-other-triggers|install ok triggers-awaited"
    "two-architectures|deinstall ok config-files\ninstall ok installed"
    "unpacked|install ok unpacked"
    "half-configured|install ok half-configured"
    "half-installed|install reinstreq half-installed"
    "config-files-only|deinstall ok config-files"
    "unknown|"
)
wanted="unpacked half-configured half-installed config-files-only unknown"

: >"$work/scripts/packages.txt"
for row in "${table[@]}"; do
    name=${row%%|*}
    echo "$name" >>"$work/scripts/packages.txt"
    status=${row#*|}
    if [ -n "$status" ]; then printf '%b\n' "$status" >"$work/status/$name"; fi
done

cat >"$work/bin/dpkg-query" <<EOF
#!/usr/bin/env bash
# -W -f='\${Status}' NAME, with or without a newline after it
case "\$1 \$2" in "-W -f=\\\${Status}"|"-W -f=\\\${Status}\\\\n") ;; *) echo "dpkg-query: unexpected \$*" >&2; exit 2 ;; esac
[ -f "$work/status/\$3" ] || { echo "dpkg-query: no packages found matching \$3" >&2; exit 1; }
cat "$work/status/\$3"
EOF
cat >"$work/bin/apt-get" <<EOF
#!/usr/bin/env bash
[ "\$1" = install ] || exit 0
shift
for a in "\$@"; do case \$a in -*) ;; *) echo "\$a" >>"$work/installed" ;; esac; done
EOF
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
chmod +x "$work/bin/"*

PATH="$work/bin:$PATH" "$work/scripts/install-deps.sh" >"$work/out" 2>&1 ||
    fail "install-deps failed: $(cat "$work/out")"
installed=$(tr '\n' ' ' <"$work/installed" 2>/dev/null | sed 's/ $//')
[ "$installed" = "$wanted" ] ||
    fail "installed '$installed' instead of '$wanted' ($(cat "$work/out"))"
echo "install-deps-check: installs exactly the packages dpkg has not configured"
