#!/usr/bin/env bash
# The programs load neither PROJ nor libgeotiff.so, nor what PROJ brings (curl, GnuTLS...),
# and pardovex-batch writes the same bytes, messages and exit status for every fixture, and
# for a sample tile, as the same converter linked with libgeotiff.so.
# Usage: without_proj_test.sh FIXTURES WORK_FOLDER SHARED_BATCH BATCH SAMPLE [PROGRAM...]
set -euo pipefail
fixtures=$1
work=$2
shared=$3
batch=$4
sample=$5
shift 3
failures=0
fail() {
    echo "FALHA: $*"
    failures=$((failures + 1))
}

for program in "$@"; do
    loaded=$(ldd "$program")
    for library in libproj libgeotiff libcurl libgnutls libgssapi_krb5 libldap libsqlite3; do
        if grep -q "$library" <<<"$loaded"; then
            fail "$(basename "$program") carrega $library"
        fi
    done
done
# Otherwise the comparison below would compare the program with itself.
loaded=$(ldd "$shared")
grep -q libgeotiff.so <<<"$loaded" || fail "$(basename "$shared") não carrega libgeotiff.so"

rm -rf "$work"
mkdir -p "$work/in" "$work/static" "$work/shared"
least=12 # the sample's 3 and at least 3 fixtures' 3 each
if compgen -G "$fixtures/*.tif" >/dev/null; then
    cp "$fixtures"/*.tif "$work/in/"
else
    echo "no real fixtures in $fixtures (PARDOVEX_FIXTURES_DIR): the sample tile alone is compared"
    least=3
fi
"$sample" "$work/in/MOD13A2.h13v10_NDVI.tif" >/dev/null
for input in "$work"/in/*.tif; do
    name=$(basename "$input")
    for rule in index quality default; do
        for kind in static shared; do
            program=$batch
            [[ $kind == shared ]] && program=$shared
            status=0
            (cd "$work/$kind" && "$program" -q --rule=$rule "$input" "$rule-$name") >"$work/$kind/$rule-$name.err" 2>&1 ||
                status=$?
            echo "$status" >"$work/$kind/$rule-$name.status"
        done
    done
done
if ! report=$(diff -r "$work/shared" "$work/static"); then
    fail "saídas diferentes:"$'\n'"$report"
fi
outputs=$(find "$work/static" -name '*.tif' | wc -l)
((outputs >= least)) || fail "só $outputs saídas: as conversões falharam"

if ((failures > 0)); then
    echo "$failures falha(s)"
    exit 1
fi
echo "sem PROJ: programas e $outputs saídas conferidos"
