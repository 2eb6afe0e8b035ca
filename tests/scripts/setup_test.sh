#!/usr/bin/env bash
# scripts/setup.sh on a machine where every package is missing, with apt-get and dpkg-query
# replaced by stand-ins that record their calls: every apt-get call waits for the dpkg lock
# (DPkg::Lock::Timeout) and runs without prompts, an "apt-get update" that meets the lists'
# lock held by another process is tried again, and one that fails otherwise ends setup.
# Usage: setup_test.sh SOURCE_DIR WORK_FOLDER
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
failures=0
fail() {
    echo "FALHA: $*"
    failures=$((failures + 1))
}

cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
exit 1
STUB
# UPDATE_FAILURES lines of "lock" or "network": how each "apt-get update" call fails, in turn.
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
printf '%s|' "DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}" "$@" >>"$WORK/calls"
echo >>"$WORK/calls"
if [[ " $* " == *" update "* ]]; then
    count=$(grep -c '|update|' "$WORK/calls")
    failure=$(sed -n "${count}p" "$WORK/update-failures")
    case $failure in
    lock) echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)" >&2; exit 100 ;;
    network) echo "E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease" >&2; exit 100 ;;
    esac
fi
exit 0
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
chmod +x "$work/bin/"*

run_setup() { # failures of the successive updates...
    rm -f "$work/calls"
    printf '%s\n' "$@" >"$work/update-failures"
    WORK=$work PATH="$work/bin:$PATH" bash "$source_dir/scripts/setup.sh" >"$work/setup.log" 2>&1
}

if ! run_setup lock; then
    fail "setup falhou depois de esperar a trava das listas: $(cat "$work/setup.log")"
fi
calls=$(cat "$work/calls")
updates=$(grep -c 'update|' <<<"$calls" || true)
installs=$(grep -c 'install|' <<<"$calls" || true)
[[ $updates == 2 && $installs == 1 ]] ||
    fail "esperava duas chamadas de update e uma de install, houve:"$'\n'"$calls"
while IFS= read -r call; do
    [[ $call == *"|-o|DPkg::Lock::Timeout="[1-9]* ]] || fail "apt-get sem DPkg::Lock::Timeout: $call"
    [[ $call == DEBIAN_FRONTEND=noninteractive\|* ]] || fail "apt-get pode perguntar: $call"
done <<<"$calls"
grep -q 'install|.*|libtiff-dev|' <<<"$calls" || fail "install não pediu os pacotes que faltam: $calls"

if run_setup network; then
    fail "setup terminou bem com o update falhando"
fi
updates=$(grep -c 'update|' "$work/calls" || true)
[[ $updates == 1 ]] || fail "um update que falha por outro motivo foi repetido ($updates vezes)"
grep -q 'Failed to fetch' "$work/setup.log" || fail "setup não mostrou o erro do apt-get: $(cat "$work/setup.log")"

if ((failures > 0)); then
    echo "$failures falha(s)"
    exit 1
fi
echo "setup.sh: apt-get espera as travas e não pergunta nada"
