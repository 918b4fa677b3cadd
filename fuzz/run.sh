#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz (or $MORVANE_FUZZ_BUILD_DIR) and runs each for the given time, from a corpus
# that grows across runs. Prints runs and result per target; exits non-zero when one failed.
# Usage: fuzz/run.sh [seconds per target, default 60] [target ...]
#        targets: tunnelframe bulkreceiver paramreply manifest (default: all)
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
[ "$#" -gt 0 ] && shift
TARGETS="${*:-tunnelframe bulkreceiver paramreply manifest}"
BUILD_DIR="${MORVANE_FUZZ_BUILD_DIR:-build-fuzz}"

# The project's own packages, then clang and its runtime (libFuzzer and the sanitizers).
scripts/install-deps
missing=""
for p in clang libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    # shellcheck disable=SC2086
    $SUDO apt-get install -y --no-install-recommends $missing
fi

LAUNCHER=""
command -v ccache >/dev/null 2>&1 && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
cmake -G Ninja -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DMORVANE_FUZZ=ON -DMORVANE_SANITIZE=ON $LAUNCHER >/dev/null
cmake --build "$BUILD_DIR" --target fuzzers

BIN="$BUILD_DIR/fuzz/bin"
WORK="$BUILD_DIR/fuzz"
"$BIN/morvane_fuzz_seeds" "$WORK/seeds"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$(pwd)/fuzz/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

failed=0
summary=""
for t in $TARGETS; do
    mkdir -p "$WORK/corpus/$t" "$WORK/artifacts"
    log="$WORK/$t.log"
    dict=""
    [ -f "fuzz/$t.dict" ] && dict="-dict=fuzz/$t.dict"
    # The manifest's leak suppression (fuzz/lsan.supp) names a Qt function, which only a full
    # unwind through Qt's frames finds; it costs speed, so only that target pays it.
    unwind=""
    [ "$t" = manifest ] && unwind=":fast_unwind_on_malloc=0"
    echo "== $t: $SECONDS_EACH s"
    # shellcheck disable=SC2086
    if ASAN_OPTIONS="$ASAN_OPTIONS$unwind" "$BIN/fuzz_$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -timeout=10 \
        -artifact_prefix="$WORK/artifacts/$t-" $dict "$WORK/corpus/$t" "$WORK/seeds/$t" >"$log" 2>&1; then
        result="clean"
    else
        result="FAILED (see $log and $WORK/artifacts)"
        failed=1
    fi
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    cov="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)"
    summary="$summary$t: ${runs:-?} runs in $SECONDS_EACH s, $cov, $result
"
done
printf '\n%s' "$summary"
exit $failed
