#!/bin/sh
# Installs what is missing, builds the program, its plug-ins and the simulators, and starts the program.
set -eu
cd "$(dirname "$0")"
scripts/install-deps
scripts/build --program
exec scripts/run "$@"
