#!/usr/bin/env bash
# Installs what is missing, builds, starts a private sound server and runs every test with CTest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
BUILD_DIR=$build "$top/scripts/build.sh"

# The end-to-end tests play into a null sink of our own server and record it.
server_env=$("$top/scripts/sound-server.sh" start) # a failed start ends the script here
eval "$server_env"
trap '"$top/scripts/sound-server.sh" stop >/dev/null 2>&1 || true' EXIT
export TIKTON_E2E_REQUIRED=1

cd "$build"
ctest --output-on-failure --timeout 600 ${CTEST_ARGS:-}
