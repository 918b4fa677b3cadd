#!/bin/sh
# Installs what is missing, builds, and runs every test headless, then the thread-checker run.
set -eu
cd "$(dirname "$0")"
scripts/install-deps
scripts/build
scripts/test "$@"
exec tests/kq57k-link/tsan.sh
