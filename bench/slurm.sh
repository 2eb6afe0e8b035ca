#!/usr/bin/env bash
# The README's Slurm recipe against pardovex-batch -j alone, on this machine: a private Slurm
# (tests/cluster/private_slurm.sh: munge, a controller and one compute daemon offering every
# processor) converts a manifest of TILES tiles in chunks of BLOCO a task, and the batch
# converter converts the same manifest with -j (every processor); RUNS alternating runs of
# each. The Slurm time runs from sbatch to the last task's end (seen every 0.1 s). Root only.
# Prints one line: tiles, then the median seconds of Slurm and of the batch converter.
# Usage: slurm.sh BIN_FOLDER WORK_FOLDER [TILES [BLOCO [RUNS]]]
set -euo pipefail
bin=$(realpath "$1")
work=$2
tiles=${3:-400}
export BLOCO=${4:-25}
runs=${5:-3}
here=$(dirname "$(realpath "$0")")
readme=$here/../README.md

recipe=$(grep -F 'SLURM_ARRAY_TASK_ID' "$readme" | grep -vE '^\s*#')
rm -rf "$work"
mkdir -p "$work/bin" "$work/dados"
work=$(realpath "$work")
source "$here/../tests/cluster/private_slurm.sh"
start_private_slurm "$work/slurm" "$(nproc)" >&2

cd "$work"
ln -s "$bin/pardovex-batch" bin/pardovex-batch
export PATH="$work/bin:$PATH"
"$bin/pardovex-bench-input" deflate 1200 1200 amostra.tif
for ((i = 0; i < tiles; i++)); do
    tile=$(printf 'dados/MOD13A2.A%07d.h13v10_NDVI.tif' "$i")
    cp amostra.tif "$tile"
    echo "$tile" >>lista.txt
done

slurm_run() {
    rm -rf saida slurm-*.out
    local start=$EPOCHREALTIME said job
    said=$(bash -c "$recipe")
    job=${said##* }
    poll 600 eval "[[ -z \$(squeue -h -j $job 2>/dev/null) ]]"
    awk -v end="$EPOCHREALTIME" -v start="$start" 'BEGIN { print end - start }'
    [[ $(find saida -name '*.tif' | wc -l) == "$tiles" ]] || { echo "a receita do Slurm não converteu tudo" >&2; exit 1; }
}
batch_run() {
    rm -rf saida
    mkdir saida
    local start=$EPOCHREALTIME
    pardovex-batch -q --files-from=lista.txt -o saida
    awk -v end="$EPOCHREALTIME" -v start="$start" 'BEGIN { print end - start }'
}
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

slurm_times=()
batch_times=()
for ((run = 0; run < runs; run++)); do
    if ((run % 2)); then
        batch_times+=("$(batch_run)")
        slurm_times+=("$(slurm_run)")
    else
        slurm_times+=("$(slurm_run)")
        batch_times+=("$(batch_run)")
    fi
done
echo "$tiles $(printf '%s\n' "${slurm_times[@]}" | median) $(printf '%s\n' "${batch_times[@]}" | median)"
