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
# Runs the rest of the line until it succeeds, every 0.1 s, for at most $1 seconds.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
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
mkdir -p "$work"/{bin,cluster,log,state,tiles/dados,reference}
work=$(realpath "$work")
# Unix sockets take paths of at most 107 bytes: munge's socket and slurmd's spool (where each
# job step gets one) go to a short private folder when the build tree is deep.
sockets=$work/cluster
if ((${#sockets} > 50)); then sockets=$(mktemp -d /tmp/pardovex-slurm.XXXXXX); fi

# Every process this test starts carries this mark, the daemons' children (slurmstepd, the
# jobs) too, so that the end can find any one that outlived its daemon.
export PARDOVEX_SLURM_TEST="$work:$$"
daemons=()
stop_everything() {
    set +e
    if [[ -f $work/cluster/slurm.conf ]] && ((${#daemons[@]})); then
        scancel --quiet --user=root 2>/dev/null
        poll 20 eval '[[ -z $(squeue -h 2>/dev/null) ]]'
    fi
    for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
        kill -TERM "${daemons[i]}" 2>/dev/null
        poll 20 eval "! kill -0 ${daemons[i]} 2>/dev/null" || kill -KILL "${daemons[i]}" 2>/dev/null
        wait "${daemons[i]}" 2>/dev/null
    done
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [[ $pid == "$$" || $pid == "$BASHPID" ]] && continue
        variables=$'\n'$(tr '\0' '\n' 2>/dev/null <"$environ")$'\n'
        if [[ $variables == *$'\n'"PARDOVEX_SLURM_TEST=$PARDOVEX_SLURM_TEST"$'\n'* ]]; then
            echo "parando o processo $pid, que sobrou: $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
            kill -KILL "$pid" 2>/dev/null
        fi
    done
    [[ $sockets == "$work/cluster" ]] || rm -rf "$sockets"
}
trap stop_everything EXIT
trap 'exit 143' TERM INT HUP

show_logs() {
    for log in "$work"/log/*; do
        echo "--- $log"
        tail -n 20 "$log"
    done
}

# munge, with a key and a socket of its own.
mkdir -p "$sockets/munge" "$sockets/spool"
chmod 700 "$sockets/munge"
mungekey --create --keyfile="$work/cluster/munge.key"
munged --foreground --force --key-file="$work/cluster/munge.key" --socket="$sockets/munge/socket" \
    --pid-file="$work/cluster/munged.pid" --log-file="$work/log/munged.log" --seed-file="$work/cluster/munged.seed" \
    >"$work/log/munged.out" 2>&1 &
daemons+=($!)
poll 20 test -S "$sockets/munge/socket" || { show_logs; echo "FALHA: munged não abriu o seu socket"; exit 1; }

# Two free ports on the loopback for the controller and the compute daemon.
read -r controller_port node_port < <(python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in sockets))')
host=$(hostname -s)
: >"$work/cluster/plugstack.conf"
export SLURM_CONF=$work/cluster/slurm.conf
cat >"$SLURM_CONF" <<EOF
ClusterName=pardovex
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$sockets/munge/socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$sockets/spool
SlurmctldPidFile=$work/cluster/slurmctld.pid
SlurmdPidFile=$work/cluster/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
PlugStackConfig=$work/cluster/plugstack.conf
ProctrackType=proctrack/pgid
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
KillWait=10
NodeName=pvxnode1 NodeHostname=$host NodeAddr=127.0.0.1 CPUs=12 State=UNKNOWN
PartitionName=pvx Nodes=pvxnode1 Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -D -i -f "$SLURM_CONF" >"$work/log/slurmctld.out" 2>&1 &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" -N pvxnode1 >"$work/log/slurmd.out" 2>&1 &
daemons+=($!)
node_idle() { [[ $(sinfo -h -n pvxnode1 -o %t 2>/dev/null) == idle ]]; }
poll 60 node_idle || { show_logs; echo "FALHA: o nó não ficou disponível"; exit 1; }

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
job_done() { [[ -z $(squeue -h -j "$1" 2>/dev/null) ]]; }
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
    show_logs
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
poll 90 job_done "$job" || { show_logs; fail "o primeiro job não terminou"; }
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
poll 90 job_done "$job" || { show_logs; fail "o segundo job não terminou"; }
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
cat "slurm-${job}"_*.out >"$work/log/jobs.out"
[[ ! -s $work/log/jobs.out ]] || fail "as tarefas do segundo job escreveram: $(head -c 2000 "$work/log/jobs.out")"

((failures == 0)) || { show_logs; exit 1; }
echo "receita do Slurm: ok ($tasks tarefas de $BLOCO arquivos; a tarefa $stop_at, cancelada no meio, retomada)"
