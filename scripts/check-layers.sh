#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a layer above its own. The layers, top down:
# app → ui → store → signin → readers → model → platform, with services beside signin and readers.
# Sign-in sits just above the readers because it implements interfaces the readers consume
# (AntigravityGoogle); readers and services never include each other, nor services and sign-in.
# Usage: check-layers.sh [SRC_DIR]   (default: the src/ beside this script)
set -eu  # no pipefail: grep finding no include in a batch is not a failure
src=${1:-$(cd "$(dirname "$0")/../src" && pwd)}
cd "$src"

find . -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    awk '
    BEGIN {
        may["platform"] = "platform"
        may["model"] = "model platform"
        may["readers"] = "readers model platform"
        may["services"] = "services model platform"
        may["signin"] = "signin readers model platform"
        may["store"] = "store readers services signin model platform"
        may["ui"] = "ui store readers services signin model platform"
        may["app"] = "app ui store readers services signin model platform"
        bad = 0
    }
    {
        colon = index($0, ":")
        file = substr($0, 3, colon - 3)  # drop the leading "./"
        split($0, quoted, "\"")
        target = quoted[2]
        layer = file; sub(/\/.*/, "", layer)
        if (layer == file) next  # a file directly in src/ belongs to no layer
        if (!(layer in may)) {
            print file ": folder \"" layer "\" is not a known layer" > "/dev/stderr"
            bad = 1
            next
        }
        to = target; sub(/\/.*/, "", to)
        if (to == target || !(to in may)) next  # same folder, or not one of ours
        if (index(" " may[layer] " ", " " to " ") == 0) {
            print file " includes " target ": " layer " may not depend on " to > "/dev/stderr"
            bad = 1
        }
    }
    END { exit bad }'
