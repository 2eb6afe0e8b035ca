#!/usr/bin/env bash
# Both manual pages render without a warning through groff, lexgrog and man, name this
# version, and the batch converter's page documents every option its --help lists.
# Usage: man_pages_test.sh SOURCE_DIR VERSION PARDOVEX_BATCH
set -euo pipefail
source_dir=$1
version=$2
batch=$3
export LC_ALL=C.UTF-8 MANWIDTH=80
failures=0
fail() {
    echo "FALHA: $*"
    failures=$((failures + 1))
}

for name in pardovex-batch Pardovex; do
    page=$source_dir/man/$name.1
    if [[ ! -f $page ]]; then
        fail "falta $page"
        continue
    fi
    # -k: the pages are UTF-8 (Portuguese), as their first line declares for man.
    errors=$(groff -k -ww -man -Tutf8 "$page" 2>&1 >/dev/null) || fail "groff terminou com erro em $name.1"
    [[ -z $errors ]] || fail "groff -ww em $name.1: $errors"
    whatis=$(lexgrog "$page" 2>&1) || fail "lexgrog não acha o NOME de $name.1: $whatis"
    [[ $whatis == *"\"$name - "* ]] || fail "lexgrog em $name.1: $whatis"
    errors=$(man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l terminou com erro em $name.1"
    [[ -z $errors ]] || fail "man -l em $name.1: $errors"
    grep -q "^\.TH .*\"Pardovex $version\"" "$page" || fail "$name.1 não é da versão $version"
done

rendered=$(man -l "$source_dir/man/pardovex-batch.1" 2>/dev/null)
options=$("$batch" --help | grep -oE -- '(^|[ ,])-(-[a-z][a-z-]*|[a-z])' | tr -d ' ,' | sort -u)
[[ -n $options ]] || fail "pardovex-batch --help não lista opções"
for option in $options; do
    grep -qF -- "$option" <<<"$rendered" || fail "pardovex-batch.1 não documenta $option"
done

# Every message a conversion can show in the dialog is explained in its page's diagnostics
# (a stopped conversion shows none: the dialog closes).
diagnostics=$(man -l "$source_dir/man/Pardovex.1" 2>/dev/null | sed -n '/^DIAGNÓSTICOS/,/^[A-Z]/p' | tr -s ' \n' ' ')
# Each text of the core's list, its literal pieces joined, one a line.
messages=$(python3 -c '
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
for value in re.findall(r"constexpr char k\w+\[\] =\s*((?:\"[^\"]*\"\s*)+);", text):
    print("".join(re.findall(r"\"([^\"]*)\"", value)))
' "$source_dir/include/pardovex/Messages.h" | grep -vx "Conversão interrompida")
[[ -n $messages ]] || fail "nenhuma mensagem em include/pardovex/Messages.h"
while IFS= read -r message; do
    [[ $diagnostics == *"$message"* ]] || fail "Pardovex.1 não explica \"$message\" em DIAGNÓSTICOS"
done <<<"$messages"

((failures == 0)) || exit 1
echo "páginas de manual: ok"
