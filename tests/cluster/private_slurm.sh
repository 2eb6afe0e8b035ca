# A Slurm of its own on this machine, for the cluster test and the benchmark: munged,
# slurmctld and one slurmd, with a configuration, state, spool and logs under one folder
# (nothing in /etc or /var), on two free loopback ports. Root only. Sourced:
#   source private_slurm.sh; start_private_slurm FOLDER CPUS
# starts it, exports SLURM_CONF for the clients and stops it all when the shell exits. Every
# process it starts carries PARDOVEX_SLURM_TEST, so that the end finds any one that outlived
# its daemon.

# Runs the rest of the line until it succeeds, every 0.1 s, for at most $1 seconds.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# Whether a job's tasks are listed (with a state list, any in those states): 0 yes, 1 no, 2 when
# squeue fails (the controller busy), which says neither.
slurm_job_listed() {
    local listed
    listed=$(squeue -h -j "$1" ${2:+-t "$2"} 2>/dev/null) || return 2
    [[ -n $listed ]]
}
# Whether all of a job's tasks are over; whether one has started (or all are over already).
slurm_job_over() {
    local status=0
    slurm_job_listed "$1" || status=$?
    ((status == 1))
}
slurm_job_started() { slurm_job_listed "$1" R,CG,CD || slurm_job_over "$1"; }

show_slurm_logs() {
    for log in "$slurm_work"/log/*; do
        echo "--- $log"
        tail -n 20 "$log"
    done
}

stop_private_slurm() {
    set +e
    if [[ -f $slurm_work/cluster/slurm.conf ]] && ((${#slurm_daemons[@]})); then
        scancel --quiet --user=root 2>/dev/null
        poll 20 eval '[[ -z $(squeue -h 2>/dev/null) ]]'
    fi
    for ((i = ${#slurm_daemons[@]} - 1; i >= 0; i--)); do
        kill -TERM "${slurm_daemons[i]}" 2>/dev/null
        poll 20 eval "! kill -0 ${slurm_daemons[i]} 2>/dev/null" || kill -KILL "${slurm_daemons[i]}" 2>/dev/null
        wait "${slurm_daemons[i]}" 2>/dev/null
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
    [[ $slurm_sockets == "$slurm_work/cluster" ]] || rm -rf "$slurm_sockets"
    if [[ $slurm_work != "$slurm_asked" ]]; then
        cp -r "$slurm_work/log" "$slurm_asked/"
        rm -rf "$slurm_work"
    fi
}

# $1: the folder (made here), $2: the processors the node offers.
start_private_slurm() {
    slurm_asked=$1
    slurm_work=$1
    local cpus=$2
    # slurm.conf cannot hold a path with a space, or with a character outside ASCII: then the
    # Slurm lives in a private folder under /tmp (not $TMPDIR, whose path may be as awkward),
    # and its logs are copied to the folder asked for when it stops.
    mkdir -p "$slurm_asked"
    if [[ -n $(LC_ALL=C tr -d 'A-Za-z0-9/._+-' <<<"$slurm_work") ]]; then
        slurm_work=$(mktemp -d /tmp/pardovex-slurm.XXXXXX)
    fi
    mkdir -p "$slurm_work"/{cluster,log,state}
    # Unix sockets take paths of at most 107 bytes: munge's socket and slurmd's spool (where
    # each job step gets one) go to a short private folder when the folder is deep.
    slurm_sockets=$slurm_work/cluster
    if ((${#slurm_sockets} > 50)); then slurm_sockets=$(mktemp -d /tmp/pardovex-slurm.XXXXXX); fi
    export PARDOVEX_SLURM_TEST="$slurm_work:$$"
    slurm_daemons=()
    trap stop_private_slurm EXIT
    trap 'exit 143' TERM INT HUP

    # munge, with a key and a socket of its own.
    mkdir -p "$slurm_sockets/munge" "$slurm_sockets/spool"
    chmod 700 "$slurm_sockets/munge"
    mungekey --create --keyfile="$slurm_work/cluster/munge.key"
    munged --foreground --force --key-file="$slurm_work/cluster/munge.key" --socket="$slurm_sockets/munge/socket" \
        --pid-file="$slurm_work/cluster/munged.pid" --log-file="$slurm_work/log/munged.log" \
        --seed-file="$slurm_work/cluster/munged.seed" >"$slurm_work/log/munged.out" 2>&1 &
    slurm_daemons+=($!)
    if ! poll 20 test -S "$slurm_sockets/munge/socket"; then
        show_slurm_logs
        echo "FALHA: munged não abriu o seu socket"
        return 1
    fi

    # Two free ports on the loopback for the controller and the compute daemon.
    local controller_port node_port host
    read -r controller_port node_port < <(python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in sockets))')
    host=$(hostname -s)
    : >"$slurm_work/cluster/plugstack.conf"
    export SLURM_CONF=$slurm_work/cluster/slurm.conf
    cat >"$SLURM_CONF" <<END_OF_CONF
ClusterName=pardovex
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$slurm_sockets/munge/socket
StateSaveLocation=$slurm_work/state
SlurmdSpoolDir=$slurm_sockets/spool
SlurmctldPidFile=$slurm_work/cluster/slurmctld.pid
SlurmdPidFile=$slurm_work/cluster/slurmd.pid
SlurmctldLogFile=$slurm_work/log/slurmctld.log
SlurmdLogFile=$slurm_work/log/slurmd.log
PlugStackConfig=$slurm_work/cluster/plugstack.conf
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
NodeName=pvxnode1 NodeHostname=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=pvx Nodes=pvxnode1 Default=YES MaxTime=INFINITE State=UP
END_OF_CONF
    slurmctld -D -i -f "$SLURM_CONF" >"$slurm_work/log/slurmctld.out" 2>&1 &
    slurm_daemons+=($!)
    slurmd -D -f "$SLURM_CONF" -N pvxnode1 >"$slurm_work/log/slurmd.out" 2>&1 &
    slurm_daemons+=($!)
    if ! poll 60 eval '[[ $(sinfo -h -n pvxnode1 -o %t 2>/dev/null) == idle ]]'; then
        show_slurm_logs
        echo "FALHA: o nó não ficou disponível"
        return 1
    fi
}
