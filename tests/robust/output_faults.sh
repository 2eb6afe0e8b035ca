#!/usr/bin/env bash
# Faults on the output side, through pardovex-batch as a user would meet them: a full disk
# (a file-size limit, and a small real file system), a missing, read-only or wrong output
# folder, the process killed or interrupted in the middle, and path names of every kind.
# Each must end with a clear message, nothing partial at the output path, an earlier output
# unchanged and the input unchanged.
#
#   output_faults.sh PARDOVEX_BATCH PARDOVEX_MAKE_LARGE PARDOVEX_SAMPLE
set -uo pipefail

batch=$1 make_large=$2 sample=$3
work=$(mktemp -d /tmp/pardovex-faults-XXXXXX)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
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
chmod 644 "$work/entrada.tif" "$work/grande.tif"
input_digest=$(digest "$work/entrada.tif")
large_digest=$(digest "$work/grande.tif")

# expect_failure NAME MESSAGE STATUS ERR_FILE FOLDER LISTING_BEFORE [PREVIOUS_OUTPUT DIGEST]
expect_failure() {
    local name=$1 message=$2 status=$3 err=$4 folder=$5 before=$6 previous=${7:-} previous_digest=${8:-}
    local lines
    lines=$(grep -c "^pardovex-batch: .*: $message\$" "$err")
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

# --- A full disk: a file-size limit, its signal ignored so that the write fails.
folder_with_previous "$work/cheio"
before=$(listing "$work/cheio")
previous=$(digest "$work/cheio/saida.tif")
(ulimit -f 64; trap '' XFSZ; exec "$batch" -q "$work/grande.tif" "$work/cheio/saida.tif") 2> "$work/err.txt"
expect_failure "disco cheio (ulimit -f)" "Erro na gravação do arquivo de saída" $? "$work/err.txt" "$work/cheio" "$before" \
    "$work/cheio/saida.tif" "$previous"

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

# --- The output path names a folder.
mkdir -p "$work/pasta.tif/dentro"
before=$(listing "$work/pasta.tif")
"$batch" -q "$work/entrada.tif" "$work/pasta.tif" 2> "$work/err.txt"
expect_failure "saída é uma pasta" "Erro ao criar o arquivo de saída" $? "$work/err.txt" "$work/pasta.tif" "$before"

# --- Killed in the middle: nothing at the output path, only a recognisable temporary file.
# Waits until the conversion has written some of its output, then sends the signal.
interrupt_midway() {
    local signal=$1 folder=$2
    env --default-signal=INT,TERM "$batch" -q "$work/grande.tif" "$folder/saida.tif" 2> "$work/err.txt" &
    local pid=$! waited=0
    while ((waited < 2000)); do
        local temporary
        temporary=$(find "$folder" -name '.pardovex-tmp-*' -size +1M 2> /dev/null | head -1)
        [[ -n $temporary ]] && break
        sleep 0.01
        waited=$((waited + 1))
    done
    kill "-$signal" "$pid"
    wait "$pid" 2> /dev/null
}

mkdir "$work/morto"
interrupt_midway KILL "$work/morto"
status=$?
left=$(listing "$work/morto")
if [[ $status -ne 137 ]]; then
    fail "morto no meio (SIGKILL)" "exit status $status, not 137 (did it finish first?)"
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

for signal in INT TERM; do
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

# --- Path names of every kind, for the input and the output alike.
names=(
    "com espaços.tif"
    "aspas 'simples' e \"duplas\".tif"
    $'quebra\nde linha.tif'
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
