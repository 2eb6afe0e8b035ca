#!/usr/bin/env bash
# Inputs that are not regular files, through pardovex-batch: a FIFO no program writes to, a
# character device that never ends, a folder. Each is refused before it is read, with the
# input-file message, and the batch goes on to convert the valid file after them. The test's
# time limit (set where it is added) catches a run that blocks.
#
#   input_kinds.sh PARDOVEX_BATCH PARDOVEX_SAMPLE
set -uo pipefail

batch=$1 sample=$2
work=$(mktemp -d /tmp/pardovex-inputs-XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { failed=1; echo "FALHA $1"; }

"$sample" "$work/valida.tif" >/dev/null || { echo "cannot make the input"; exit 1; }
mkfifo "$work/fifo.tif"
mkdir "$work/pasta.tif" "$work/saida"

"$batch" -q -j 2 -o "$work/saida" "$work/fifo.tif" /dev/zero "$work/pasta.tif" "$work/valida.tif" \
    >"$work/out.txt" 2>"$work/err.txt"
status=$?
cat "$work/err.txt"
[[ $status -eq 1 ]] || fail "exit status $status, not 1"
for input in "$work/fifo.tif" /dev/zero "$work/pasta.tif"; do
    grep -qxF "pardovex-batch: $input: Erro no arquivo" "$work/err.txt" || fail "no input-file message for $input"
done
[[ $(wc -l <"$work/err.txt") -eq 3 ]] || fail "expected three error lines"
[[ $(ls -A "$work/saida") == "valida.tif" ]] || fail "the output folder holds: $(ls -A "$work/saida" | tr '\n' ' ')"
[[ -p "$work/fifo.tif" ]] || fail "the FIFO was replaced"

[[ $failed -eq 0 ]] && echo "ok    inputs that are not regular files"
exit $failed
