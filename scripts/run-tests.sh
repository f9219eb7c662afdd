#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs the whole suite headless.
# MW_SANITIZE=1 runs the AddressSanitizer/UBSan build instead. MW_JOBS caps the compile jobs and
# the tests run at once (default: one per core). Arguments go to CMake.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-deps.sh"
dir=$("$here/build.sh" "$@" | tail -n 1)
jobs=${MW_JOBS:-$(nproc)}
cd "$dir"
ctest --output-on-failure -j "$jobs" --timeout 300
