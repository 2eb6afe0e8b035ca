#!/usr/bin/env bash
# Sets up the machine, builds Pardovex from scratch in a release and a sanitizer
# (AddressSanitizer + UBSan) configuration, and runs every test in both, the real-window
# test under Xvfb included, then the format check and a repeatable fuzzing run.
#
# The command is a list of stages. Each prints its time as it ends, and all the times again
# before the summary:
#   step NAME COMMAND...         a preparation (setup, a build); if it fails the command ends.
#   check NAME COMMAND...        one test: passes when COMMAND exits 0.
#   ctest_stage NAME BUILD_DIR [CTEST OPTIONS...]
#                                the CTest tests of BUILD_DIR (all, or those the options
#                                select, e.g. -L LABEL), each one counted.
# A new stage is one more line at the bottom.
set -euo pipefail
cd "$(dirname "$0")/.."
# The checkout may be in a folder whose name has accents: the tools that decode their
# arguments (makensis, cpack's tar) need a UTF-8 locale, which a bare environment lacks.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
*UTF-8* | *utf8*) ;;
*) export LC_ALL=C.UTF-8 ;;
esac

jobs=$(nproc)
started=$(date +%s)
status=0
passed=0
failed=0
timings=()

# Runs "$@" as the stage named $1 and records its time; returns the command's status.
timed() {
    local name=$1 start end rc=0
    shift
    echo "== etapa: $name =="
    start=$(date +%s)
    "$@" || rc=$?
    end=$(date +%s)
    local line
    line=$(printf '%-18s %4d s  (%d min %02d s)%s' "$name" $((end - start)) $(((end - start) / 60)) \
        $(((end - start) % 60)) "$([[ $rc -eq 0 ]] || echo "  FALHOU")")
    timings+=("$line")
    echo "== fim: $line"
    return $rc
}

step() {
    timed "$@" || {
        echo "a etapa $1 falhou: o comando para aqui"
        print_timings
        echo "Resumo: $passed passed, $((failed + 1)) failed"
        exit 1
    }
}

check() {
    if timed "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)) status=1; fi
}

run_ctest() {
    local log=$1 dir=$2
    shift 2
    # tee reads to the end, so the pipeline's status is ctest's.
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 "$@" 2>&1 | tee "$log"
}

ctest_stage() {
    local name=$1 dir=$2 log=$2/ctest-$1.txt summary total bad
    shift 2
    timed "$name" run_ctest "$log" "$dir" "$@" || status=1
    # "100% tests passed, 0 tests failed out of 247"
    if summary=$(grep -E 'tests failed out of [0-9]+' "$log") && summary=$(tail -n 1 <<<"$summary"); then
        total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
        bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$summary")
        passed=$((passed + total - bad))
        failed=$((failed + bad))
        timings[-1]+="  $((total - bad)) de $total testes"
    else
        failed=$((failed + 1)) status=1
    fi
}

print_timings() {
    local total=$(($(date +%s) - started))
    echo "Tempos ($jobs processadores):"
    printf '  %s\n' "${timings[@]}"
    printf '  %-18s %4d s  (%d min %02d s)\n' total $total $((total / 60)) $((total % 60))
}

configure_and_build() {
    local dir=$1
    shift
    rm -rf "$dir"
    cmake -S . -B "$dir" -G Ninja -DPARDOVEX_WERROR=ON "$@" && cmake --build "$dir" -j "$jobs"
}

step setup scripts/setup.sh
step release-build configure_and_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest_stage release-tests build/release
# The Windows programs, cross-built and run under Wine, against the release build's outputs.
check windows scripts/test-windows.sh build/release
step sanitize-build configure_and_build build/sanitize -DPARDOVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ctest_stage sanitize-tests build/sanitize
# Formatting: every C++ file as .clang-format lays it out.
check format scripts/check-format.sh
# A bounded, repeatable fuzzing run of the conversion job (clang, libFuzzer, ASan + UBSan) in
# build/fuzz: a fixed seed and number of inputs, so that a commit always passes or always fails.
rm -rf build/fuzz
check fuzz scripts/fuzz.sh --repeatable

print_timings
echo "Resumo: $passed passed, $failed failed"
exit $status
