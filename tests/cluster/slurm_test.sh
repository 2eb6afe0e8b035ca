#!/usr/bin/env bash
# The README's Slurm recipe on a real Slurm: munged, slurmctld and a slurmd started here with
# a configuration, state, spool and logs of the test's own (nothing in /etc or /var), a job
# array over a manifest of generated tiles, several files per task. One task is killed in
# the middle of its chunk (stopped just before its second output is put in place, then
# cancelled) and the same recipe is submitted again: every output is then there once, byte
# for byte what a direct pardovex-batch run writes, the ones done before were left as they
# were, and no temporary is left. Everything the test starts, it stops.
# Usage: slurm_test.sh README PARDOVEX_BATCH PARDOVEX_SAMPLE STOP_BEFORE_COMMIT_SO WORK_FOLDER
set -euo pipefail
readme=$(realpath "$1")
batch=$(realpath "$2")
sample=$(realpath "$3")
stopper=$(realpath "$4")
work=$5
export PATH="$PATH:/usr/sbin:/sbin" LC_ALL=C.UTF-8

if [[ $(id -u) != 0 ]]; then
    echo "pulado: o teste inicia munged, slurmctld e slurmd, o que pede root"
    exit 77
fi
for tool in munged mungekey slurmctld slurmd sbatch squeue scancel scontrol sinfo gdal_translate python3; do
    command -v "$tool" >/dev/null || { echo "FALHA: falta $tool (scripts/setup.sh o instala)"; exit 1; }
done

failures=0
fail() {
    echo "FALHA: $*"
    failures=$((failures + 1))
}
recipe() { # the README's line that holds $1, exactly once, outside comments
    local lines
    lines=$(grep -F -- "$1" "$readme" | grep -vE '^\s*#' || true)
    if [[ -z $lines || $(wc -l <<<"$lines") != 1 ]]; then
        echo "FALHA: o README não tem exatamente uma linha com: $1" >&2
        return 1
    fi
    printf '%s\n' "$lines"
}

slurm_recipe=$(recipe 'SLURM_ARRAY_TASK_ID')
[[ $slurm_recipe == *sbatch*--array* ]] || { echo "FALHA: a receita do Slurm não submete um job array: $slurm_recipe"; exit 1; }
recipe 'export BLOCO=' >/dev/null

rm -rf "$work"
mkdir -p "$work"/{bin,tiles/dados,reference}
work=$(realpath "$work")
source "$(dirname "${BASH_SOURCE[0]}")/private_slurm.sh"
start_private_slurm "$work/slurm" 12 || exit 1
# LD_PRELOAD splits at spaces and colons, which the build's path may hold.
cp "$stopper" "$slurm_work/cluster/stop_before_commit.so"
stopper=$slurm_work/cluster/stop_before_commit.so

# The archive: 38 distinct tiles (crops of the sample), vegetation-index, quality and plain
# layers, in chunks of 4 a task: 10 tasks, the last with 2.
cd "$work/tiles"
"$sample" "$work/amostra.tif" >/dev/null
kinds=(NDVI EVI QC refl)
for i in $(seq 0 37); do
    tile=$(printf 'dados/MOD13A2.A2024%03d.h13v10_%s.tif' $((i * 8 + 1)) "${kinds[i % 4]}")
    gdal_translate -q -srcwin "$i" "$((i * 3))" 600 500 "$work/amostra.tif" "$tile"
    echo "$tile" >>lista.txt
done
ln -s "$batch" "$work/bin/pardovex-batch"
export PATH="$work/bin:$PATH"
# The rule comes from the path's letters, so the direct run converts the same paths.
pardovex-batch -q -j1 --files-from=lista.txt -o "$work/reference"
export BLOCO=4
tasks=$(((38 + BLOCO - 1) / BLOCO))

submit() { # the recipe as the README has it; prints the job's number
    local said
    said=$(bash -c "$slurm_recipe" 2>&1) || { echo "FALHA: sbatch: $said" >&2; return 1; }
    [[ $said =~ ^Submitted\ batch\ job\ ([0-9]+)$ ]] || { echo "FALHA: sbatch disse: $said" >&2; return 1; }
    echo "${BASH_REMATCH[1]}"
}
task_state() { # JobState=COMPLETED, say
    local record
    record=$(scontrol -o show job "${1}_$2")
    [[ $record =~ JobState=[A-Z_]+ ]] && echo "${BASH_REMATCH[0]}"
}
temporaries() { find saida -name '.pardovex-tmp-*' | sort; }
name_of_line() { basename "$(sed -n "${1}p" lista.txt)"; }

# First run: task 3 (lines 13 to 16) stops before putting its second output in place.
# (Slurm's own cancel sends SIGCONT and SIGTERM to the job script's shell as well, which then
# ends the step, so where the converter is when it dies would be a matter of timing.)
stop_at=3
job=$(PARDOVEX_STOP_TASK=$stop_at PARDOVEX_STOP_PIDFILE=$work/stopped.pid LD_PRELOAD=$stopper \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" submit) || exit 1
stopped() { # the process id is whole once its line ends, and the process has stopped
    [[ $(wc -l 2>/dev/null <"$work/stopped.pid") == 1 ]] &&
        [[ $(awk '{print $3}' "/proc/$(cat "$work/stopped.pid")/stat" 2>/dev/null) == T ]]
}
if ! poll 60 stopped; then
    show_slurm_logs
    echo "FALHA: a tarefa $stop_at não parou antes da sua segunda saída"
    exit 1
fi
pid=$(cat "$work/stopped.pid")
[[ -f saida/$(name_of_line 13) ]] || fail "a tarefa $stop_at parou sem a sua primeira saída"
for line in 14 15 16; do
    [[ ! -e saida/$(name_of_line $line) ]] || fail "a tarefa $stop_at já tinha a saída da linha $line"
done
# Killed there with SIGTERM, what a job's time limit sends first: the signal waits while the
# converter is stopped and meets it when woken. An output being put in place is finished
# first (the removal of the temporaries waits for it), then the converter ends, taking the
# temporary of whatever it had begun with it.
kill -TERM "$pid"
kill -CONT "$pid"
poll 30 eval "! kill -0 $pid 2>/dev/null" || fail "a tarefa $stop_at não terminou com o SIGTERM"
poll 90 slurm_job_over "$job" || { show_slurm_logs; fail "o primeiro job não terminou"; }
echo "tarefa $stop_at, morta no meio: $(task_state "$job" $stop_at)"
[[ -f saida/$(name_of_line 14) ]] || fail "a saída que a tarefa $stop_at punha no lugar quando morreu não ficou"
for ((task = 0; task < tasks; task++)); do
    ((task == stop_at)) || [[ $(task_state "$job" $task) == JobState=COMPLETED ]] ||
        fail "tarefa $task do primeiro job: $(task_state "$job" $task)"
done
[[ -z $(temporaries) ]] || fail "a tarefa morta deixou temporários: $(temporaries)"
stat -c '%i %Y %n' saida/* >"$work/before.txt"

# The same recipe again: -n leaves what is done, and converts the rest.
job=$(submit) || exit 1
poll 90 slurm_job_over "$job" || { show_slurm_logs; fail "o segundo job não terminou"; }
for ((task = 0; task < tasks; task++)); do
    [[ $(task_state "$job" $task) == JobState=COMPLETED ]] || fail "tarefa $task do segundo job: $(task_state "$job" $task)"
done
[[ -z $(temporaries) ]] || fail "sobraram temporários: $(temporaries)"
diff <(cd saida && find . -mindepth 1 | sed 's|^\./||' | sort) <(xargs -n1 basename <lista.txt | sort) ||
    fail "saida/ não tem exatamente uma saída por linha de lista.txt"
while read -r tile; do
    name=$(basename "$tile")
    cmp -s "saida/$name" "$work/reference/$name" || fail "saida/$name não é o que pardovex-batch grava para $tile"
done <lista.txt
while read -r inode mtime path; do
    [[ $(stat -c '%i %Y' "$path") == "$inode $mtime" ]] || fail "$path, já pronto, foi gravado de novo"
done <"$work/before.txt"
cat "slurm-${job}"_*.out >"$slurm_work/log/jobs.out"
[[ ! -s $slurm_work/log/jobs.out ]] || fail "as tarefas do segundo job escreveram: $(head -c 2000 "$slurm_work/log/jobs.out")"

((failures == 0)) || { show_slurm_logs; exit 1; }
echo "receita do Slurm: ok ($tasks tarefas de $BLOCO arquivos; a tarefa $stop_at, cancelada no meio, retomada)"
