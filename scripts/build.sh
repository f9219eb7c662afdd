#!/usr/bin/env bash
# Configures and builds into build/ (or build-asan/ with MW_SANITIZE=1): everything, or only the
# targets named in MW_TARGETS (for example MW_TARGETS=meterwick). MW_JOBS caps the compile and
# moc jobs on a shared machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${MW_SANITIZE:-0}" = 1 ]; then
    dir="$root/build-asan"; extra=(-DMW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
else
    dir="$root/build"; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
# Rebuilds in several checkouts share compiled objects when ccache is installed.
if command -v ccache >/dev/null 2>&1; then extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# The moc step of each target is one ninja job that starts moc processes of its own, one per core
# unless told otherwise; under a cap each starts one at a time, so that ninja's -j bounds the
# moc processes too. Without a cap, one per core again (the value stays in CMake's cache).
if [ -n "${MW_JOBS:-}" ]; then extra+=(-DCMAKE_AUTOGEN_PARALLEL=1); else extra+=(-DCMAKE_AUTOGEN_PARALLEL=AUTO); fi
cmake -S "$root" -B "$dir" -G Ninja "${extra[@]}" "$@" >&2
# shellcheck disable=SC2086 # a list of target names
ninja -C "$dir" ${MW_JOBS:+-j"$MW_JOBS"} ${MW_TARGETS:-} >&2
echo "$dir"
