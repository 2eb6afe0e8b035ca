#!/usr/bin/env bash
# The README's Slurm recipe against pardovex-batch -j alone, on this machine: a private Slurm
# (tests/cluster/private_slurm.sh: munge, a controller and one compute daemon offering every
# processor) converts a manifest of TILES tiles in chunks of BLOCO a task (by default as
# many tasks as processors, so that they all start at once), and the batch converter converts
# the same manifest with -j (every processor); RUNS alternating runs of each. The Slurm time
# runs from sbatch to the last task's end, and from the first task seen running to the same
# end (seen every 0.1 s): Slurm holds a batch job up to its batch_sched_delay (3 s by default)
# before it starts it. Root only. Prints one line: tiles, tiles a task, then the median
# seconds of Slurm from sbatch, of Slurm from the first task's start, and of the batch
# converter.
# Usage: slurm.sh BIN_FOLDER WORK_FOLDER [TILES [BLOCO [RUNS]]]
set -euo pipefail
bin=$(realpath "$1")
work=$2
tiles=${3:-400}
export BLOCO=${4:-$(((tiles + $(nproc) - 1) / $(nproc)))}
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
    poll 600 slurm_job_started "$job"
    local running=$EPOCHREALTIME
    poll 600 slurm_job_over "$job"
    awk -v end="$EPOCHREALTIME" -v start="$start" -v running="$running" 'BEGIN { print end - start, end - running }'
    local made
    made=$(find saida -name "*.tif" | wc -l)
    [[ $made == "$tiles" ]] || { echo "a receita do Slurm converteu $made de $tiles" >&2; cat slurm-*.out >&2; exit 1; }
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
started_times=()
batch_times=()
for ((run = 0; run < runs; run++)); do
    if ((run % 2)); then batch_times+=("$(batch_run)"); fi
    slurm_run >times.txt
    read -r total started <times.txt
    slurm_times+=("$total")
    started_times+=("$started")
    if ! ((run % 2)); then batch_times+=("$(batch_run)"); fi
done
echo "$tiles $BLOCO $(printf '%s\n' "${slurm_times[@]}" | median) $(printf '%s\n' "${started_times[@]}" | median)" \
    "$(printf '%s\n' "${batch_times[@]}" | median)"
