#!/bin/sh
# Installs what is missing, builds, and runs every test headless.
set -eu
cd "$(dirname "$0")"
scripts/install-deps
scripts/build
exec scripts/test "$@"
