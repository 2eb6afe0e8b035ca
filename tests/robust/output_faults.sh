#!/usr/bin/env bash
# Faults on the output side, through pardovex-batch as a user would meet them: a full disk
# (a file-size limit, and a small real file system), a missing, read-only or wrong output
# folder, the process killed or ended by any signal in the middle, a standard output that
# has gone away, and path names of every kind.
# Each must end with a clear message, nothing partial at the output path, an earlier output
# unchanged and the input unchanged.
#
#   output_faults.sh PARDOVEX_BATCH PARDOVEX_MAKE_LARGE PARDOVEX_SAMPLE HOLD_LIBRARY
set -uo pipefail
source "$(dirname "$0")/../support/hold_job.sh"
# The system's reasons in the failure lines, in one language whatever the user's.
export LC_ALL=C

batch=$1 make_large=$2 sample=$3 hold_so=$4
work=$(mktemp -d /tmp/pardovex-faults-XXXXXX)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"; hold_cleanup' EXIT
hold_library "$hold_so" || { echo "cannot link the hold library"; exit 1; }
chmod 755 "$work"
passed=0 failed=0 skipped=0

pass() { passed=$((passed + 1)); echo "ok    $1"; }
fail() { failed=$((failed + 1)); echo "FALHA $1: $2"; }
skip() { skipped=$((skipped + 1)); echo "pula  $1: $2"; }

digest() { md5sum < "$1" | cut -d' ' -f1; }

# The folder's names, one per line, hidden ones included.
listing() { ls -A "$1"; }

"$sample" "$work/entrada.tif" || { echo "cannot make the input"; exit 1; }
touch "$work/err.txt" "$work/out.txt"
"$make_large" "$work/grande.tif" 16384 16384 16 lerc || { echo "cannot make the large input"; exit 1; }
# Held in the middle of its job, so that a signal finds it converting (and little disk: it
# is stopped early).
"$make_large" "$work/enorme.tif" 32768 32768 16 lerc || { echo "cannot make the very large input"; exit 1; }
chmod 644 "$work/entrada.tif" "$work/grande.tif"
input_digest=$(digest "$work/entrada.tif")
large_digest=$(digest "$work/grande.tif")

# expect_failure NAME MESSAGE STATUS ERR_FILE FOLDER LISTING_BEFORE [PREVIOUS_OUTPUT DIGEST]
expect_failure() {
    local name=$1 message=$2 status=$3 err=$4 folder=$5 before=$6 previous=${7:-} previous_digest=${8:-}
    local lines
    # The message, then perhaps the system's reason.
    lines=$(grep -cE "^pardovex-batch: .*: $message(: .+)?\$" "$err")
    if [[ $status -ne 1 ]]; then
        fail "$name" "exit status $status, not 1"
    elif [[ $lines -ne 1 ]]; then
        fail "$name" "expected one line ending in '$message'; got: $(cat "$err")"
    elif [[ $(listing "$folder") != "$before" ]]; then
        fail "$name" "the folder changed: $(listing "$folder" | tr '\n' ' ')"
    elif [[ -n $previous && $(digest "$previous") != "$previous_digest" ]]; then
        fail "$name" "the earlier output changed"
    elif [[ $(digest "$work/entrada.tif") != "$input_digest" || $(digest "$work/grande.tif") != "$large_digest" ]]; then
        fail "$name" "the input changed"
    else
        pass "$name"
    fi
}

# A folder holding an earlier output.
folder_with_previous() {
    local folder=$1
    mkdir -p "$folder"
    echo "uma saída anterior" > "$folder/saida.tif"
}

# --- A full disk: a file-size limit (as cluster job managers set). The write fails, whether
# SIGXFSZ comes with its default action or was ignored by whoever started the program.
for disposition in default ignored; do
    folder_with_previous "$work/cheio-$disposition"
    before=$(listing "$work/cheio-$disposition")
    previous=$(digest "$work/cheio-$disposition/saida.tif")
    (
        ulimit -f 64
        if [[ $disposition == ignored ]]; then trap '' XFSZ; fi
        exec "$batch" -q "$work/grande.tif" "$work/cheio-$disposition/saida.tif"
    ) 2> "$work/err.txt"
    expect_failure "disco cheio (ulimit -f, SIGXFSZ $disposition)" "Erro na gravação do arquivo de saída" $? \
        "$work/err.txt" "$work/cheio-$disposition" "$before" "$work/cheio-$disposition/saida.tif" "$previous"
done

# The batch goes on after a file that passes the limit: the small one still converts.
mkdir "$work/limite"
(ulimit -f 4096; exec env --default-signal "$batch" -q -j1 -o "$work/limite" "$work/grande.tif" "$work/entrada.tif") \
    2> "$work/err.txt"
status=$?
if [[ $status -ne 1 ]]; then
    fail "limite de tamanho, o lote continua" "exit status $status, not 1: $(cat "$work/err.txt")"
elif [[ $(grep '^pardovex-batch: ' "$work/err.txt") != "pardovex-batch: $work/limite/grande.tif: Erro na gravação do arquivo de saída: File too large" ]]; then
    fail "limite de tamanho, o lote continua" "stderr: $(cat "$work/err.txt")"
elif [[ $(listing "$work/limite") != entrada.tif ]] || ! tiffinfo "$work/limite/entrada.tif" > /dev/null 2>&1; then
    fail "limite de tamanho, o lote continua" "left: $(listing "$work/limite" | tr '\n' ' ')"
else
    pass "limite de tamanho, o lote continua"
fi

# --- A full disk: a real file system of 1 MiB (tmpfs, in a mount namespace of its own).
small_fs_case() {
    local folder=$1
    mount -t tmpfs -o size=1m tmpfs "$folder" || exit 77
    folder_with_previous "$folder"
    local before previous
    before=$(listing "$folder")
    previous=$(digest "$folder/saida.tif")
    failed=0
    "$batch" -q "$work/grande.tif" "$folder/saida.tif" 2> "$work/err.txt"
    expect_failure "disco cheio (tmpfs de 1 MiB)" "Erro na gravação do arquivo de saída" $? "$work/err.txt" "$folder" \
        "$before" "$folder/saida.tif" "$previous"
    [[ $failed -eq 0 ]]
}
if [[ $(id -u) -ne 0 ]] || ! command -v unshare > /dev/null; then
    skip "disco cheio (tmpfs de 1 MiB)" "needs root and unshare"
else
    mkdir "$work/pequeno"
    export -f small_fs_case expect_failure folder_with_previous digest listing pass fail
    export batch work input_digest large_digest passed failed
    unshare -m bash -c 'small_fs_case "$0"' "$work/pequeno"
    case $? in
    0) passed=$((passed + 1)) ;;
    77) skip "disco cheio (tmpfs de 1 MiB)" "mount refused" ;;
    *) failed=$((failed + 1)) ;;
    esac
fi

# --- The output folder is missing.
before=$(listing "$work")
"$batch" -q "$work/entrada.tif" "$work/nao/existe/saida.tif" 2> "$work/err.txt"
expect_failure "pasta de saída inexistente" "Erro ao criar o arquivo de saída" $? "$work/err.txt" "$work" "$before"

# --- The output folder is read-only (root ignores permissions: run as another user).
folder_with_previous "$work/somente-leitura"
chmod 555 "$work/somente-leitura"
before=$(listing "$work/somente-leitura")
previous=$(digest "$work/somente-leitura/saida.tif")
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    if command -v setpriv > /dev/null && id nobody > /dev/null 2>&1 &&
        setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups test -x "$batch" -a -r "$work/entrada.tif"; then
        as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
fi
if [[ $(id -u) -eq 0 && ${#as_user[@]} -eq 0 ]]; then
    skip "pasta somente leitura" "no way to run as another user"
else
    chmod 666 "$work/somente-leitura/saida.tif"
    previous=$(digest "$work/somente-leitura/saida.tif")
    "${as_user[@]}" "$batch" -q "$work/entrada.tif" "$work/somente-leitura/saida.tif" 2> "$work/err.txt"
    expect_failure "pasta somente leitura" "Erro ao criar o arquivo de saída" $? "$work/err.txt" "$work/somente-leitura" \
        "$before" "$work/somente-leitura/saida.tif" "$previous"
fi

# --- The output path names a folder, in which the input's name is a folder too.
mkdir -p "$work/pasta.tif/entrada.tif/dentro"
before=$(listing "$work/pasta.tif")
"$batch" -q "$work/entrada.tif" "$work/pasta.tif" 2> "$work/err.txt"
expect_failure "saída é uma pasta" "Erro ao criar o arquivo de saída" $? "$work/err.txt" "$work/pasta.tif" "$before"

# --- Killed in the middle: nothing at the output path, only a recognisable temporary file.
# Starts a conversion with every signal at its default action, waits until its job is held
# in the middle, then sends the signal. 254: it was never seen held.
interrupt_midway() {
    local signal=$1 folder=$2
    hold_start "$work/hold" "$work/enorme.tif" || return 254
    (ulimit -c 0; exec env --default-signal "${hold_vars[@]}" "$batch" -q "$work/enorme.tif" "$folder/saida.tif") 2> "$work/err.txt" &
    local pid=$!
    if ! wait_held "$pid" 120; then
        kill -KILL "$pid"
        wait "$pid" 2> /dev/null
        return 254
    fi
    kill "-$signal" "$pid"
    wait "$pid" 2> /dev/null
}

mkdir "$work/morto"
interrupt_midway KILL "$work/morto"
status=$?
left=$(listing "$work/morto")
if [[ $status -ne 137 ]]; then
    fail "morto no meio (SIGKILL)" "exit status $status, not 137 (254: never seen in the middle)"
elif [[ -e $work/morto/saida.tif ]]; then
    fail "morto no meio (SIGKILL)" "something is at the output path"
elif ! [[ $left =~ ^\.pardovex-tmp-saida\.tif-[A-Za-z0-9]{6}$ ]]; then
    fail "morto no meio (SIGKILL)" "left: $left"
elif ! "$batch" -q "$work/entrada.tif" "$work/morto/saida.tif" || [[ $(listing "$work/morto" | grep -c .) -ne 2 ]] \
    || [[ $(listing "$work/morto" | grep -v '^\.pardovex-tmp-') != saida.tif ]]; then
    fail "morto no meio (SIGKILL)" "a new conversion beside the leftover went wrong: $(listing "$work/morto" | tr '\n' ' ')"
else
    pass "morto no meio (SIGKILL): deixa só $left, oculto e reconhecível"
fi

# Every signal that ends a process by default, except the faults of a crash: the temporary
# file is removed and the process ends as the signal would (QUIT without its core file).
for signal in HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF IO PWR XCPU STKFLT RTMIN RTMAX; do
    folder_with_previous "$work/interrompido-$signal"
    before=$(listing "$work/interrompido-$signal")
    previous=$(digest "$work/interrompido-$signal/saida.tif")
    interrupt_midway "$signal" "$work/interrompido-$signal"
    status=$?
    expected=$((128 + $(kill -l "$signal")))
    if [[ $status -ne $expected ]]; then
        fail "interrompido (SIG$signal)" "exit status $status, not $expected"
    elif [[ $(listing "$work/interrompido-$signal") != "$before" ]]; then
        fail "interrompido (SIG$signal)" "left: $(listing "$work/interrompido-$signal" | tr '\n' ' ')"
    elif [[ $(digest "$work/interrompido-$signal/saida.tif") != "$previous" ]]; then
        fail "interrompido (SIG$signal)" "the earlier output changed"
    else
        pass "interrompido (SIG$signal): temporário removido, saída anterior intacta"
    fi
done

# --- The reader of the standard output has gone away: the batch goes on converting (its
# results are the files) and cleans up as usual. The pipe's reader is closed before the
# program starts, so every line it prints meets a closed pipe.
mkdir -p "$work/cano/d" "$work/cano/saida" "$work/cano/saida-head"
for name in a b c; do cp "$work/entrada.tif" "$work/cano/d/$name.tif"; done
mkfifo "$work/cano/fifo"
exec 3<> "$work/cano/fifo" 4> "$work/cano/fifo" 3<&-
env --default-signal "$batch" -j1 -o "$work/cano/saida" "$work/cano/d/"{a,b,c}.tif >&4 2> "$work/err.txt"
status=$?
exec 4>&-
# And as a user meets it; whether head has gone before the second line is written or not,
# the end is the same. The pipeline's own status is not looked at.
env --default-signal "$batch" -j1 -o "$work/cano/saida-head" "$work/cano/d/"{a,b,c}.tif 2> "$work/err-head.txt" |
    head -1 > /dev/null # check-pipelines: allow
head_status=${PIPESTATUS[0]}
for case in "saida $status err.txt" "saida-head $head_status err-head.txt"; do
    read -r folder case_status err <<< "$case"
    label="saída padrão fechada ($folder)"
    if [[ $case_status -ne 0 ]]; then
        fail "$label" "exit status $case_status, not 0: $(cat "$work/$err")"
    elif [[ -s $work/$err ]]; then
        fail "$label" "stderr: $(cat "$work/$err")"
    elif [[ $(listing "$work/cano/$folder" | tr '\n' ' ') != "a.tif b.tif c.tif " ]]; then
        fail "$label" "left: $(listing "$work/cano/$folder" | tr '\n' ' ')"
    elif ! tiffinfo "$work/cano/$folder/c.tif" > /dev/null 2>&1; then
        fail "$label" "the last output is not a TIFF"
    else
        pass "$label: converte o lote inteiro"
    fi
done

# --- A name holding escape sequences, on a terminal: the progress line and the report show
# it escaped, and nothing of it acts on the terminal.
if command -v script > /dev/null; then
    mkdir "$work/terminal"
    export PARDOVEX_NAME="$work/terminal/"$'\e[2J\e]0;falso\a\r.tif' PARDOVEX_BATCH_PROGRAM=$batch
    ln -s "$work/enorme.tif" "$PARDOVEX_NAME"
    script -qec 'exec "$PARDOVEX_BATCH_PROGRAM" -j1 "$PARDOVEX_NAME" "$PARDOVEX_NAME-8bits"' /dev/null \
        < /dev/null > "$work/out.txt" 2>&1
    status=$?
    if [[ $status -ne 0 ]]; then
        fail "nome com escapes no terminal" "exit status $status: $(cat -v "$work/out.txt")"
    elif grep -q $'\e\\[2J\\|\e]\\|\a' "$work/out.txt"; then
        fail "nome com escapes no terminal" "raw escapes reached it: $(cat -v "$work/out.txt")"
    elif ! grep -q '\\x1B\[2J\\x1B\]0;falso\\x07\\r\.tif [0-9]*%' "$work/out.txt"; then
        fail "nome com escapes no terminal" "no escaped progress line: $(cat -v "$work/out.txt")"
    else
        pass "nome com escapes no terminal: linha de progresso e relatório escapados"
    fi
    rm -rf "$work/terminal"
else
    skip "nome com escapes no terminal" "needs script (util-linux)"
fi

# --- Path names of every kind, for the input and the output alike.
names=(
    "com espaços.tif"
    "aspas 'simples' e \"duplas\".tif"
    $'quebra\nde linha.tif'
    $'escapes \e[2J\e]0;falso\a.tif'
    "ação não-ASCII çãõé.tif"
    $'bytes inválidos \xff\xfe\xc3.tif'
    "$(printf 'x%.0s' {1..251}).tif" # the longest name the system allows
)
for name in "${names[@]}"; do
    label=$(printf '%q' "$name" | cut -c1-40)
    mkdir -p "$work/nomes/saídas"
    cp "$work/entrada.tif" "$work/nomes/$name"
    "$batch" "$work/nomes/$name" "$work/nomes/saídas/$name" > "$work/out.txt" 2> "$work/err.txt"
    status=$?
    if [[ $status -ne 0 ]]; then
        fail "nome $label" "exit status $status: $(cat "$work/err.txt")"
    elif ! tiffinfo "$work/nomes/saídas/$name" > /dev/null 2>&1; then
        fail "nome $label" "the output is not a TIFF"
    elif [[ $(wc -l < "$work/out.txt") -ne 1 ]]; then
        fail "nome $label" "the report is not one line: $(cat "$work/out.txt")"
    elif grep -q '[[:cntrl:]]' <(tr -d '\n' < "$work/out.txt"); then
        fail "nome $label" "a control character reached the report: $(cat -v "$work/out.txt")"
    elif [[ -n $(find "$work/nomes" -name '.pardovex-tmp-*') ]]; then
        fail "nome $label" "a temporary file was left"
    else
        pass "nome $label"
    fi
    rm -rf "$work/nomes"
done

# Names and paths longer than the system allows.
long_name="$(printf 'n%.0s' {1..300}).tif"
long_path="$work$(printf '/%0200d' {1..25})/saida.tif"
before=$(listing "$work")
"$batch" -q "$work/entrada.tif" "$work/$long_name" 2> "$work/err.txt"
expect_failure "nome longo demais (300 bytes)" "Erro ao criar o arquivo de saída" $? "$work/err.txt" "$work" "$before"
"$batch" -q "$work/entrada.tif" "$long_path" 2> "$work/err.txt"
expect_failure "caminho longo demais (5000 bytes)" "Erro ao criar o arquivo de saída" $? "$work/err.txt" "$work" "$before"
"$batch" -q "$work/$long_name" "$work/saida.tif" 2> "$work/err.txt"
expect_failure "entrada de nome longo demais" "Erro no arquivo" $? "$work/err.txt" "$work" "$before"

echo "$passed passed, $failed failed, $skipped skipped"
[[ $failed -eq 0 ]]
