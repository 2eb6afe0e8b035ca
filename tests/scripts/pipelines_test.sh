#!/usr/bin/env bash
# scripts/check-pipelines.py on small scripts: it refuses each pipeline under pipefail whose
# reader may end before its writer, and lets the safe forms and scripts without pipefail be.
# Usage: pipelines_test.sh SOURCE_DIR WORK_FOLDER
set -euo pipefail
check=$1/scripts/check-pipelines.py
work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0

# name|refused (1) or not (0)|the script's lines, \n between them
cases=(
    'grep_q|1|set -euo pipefail\nldd "$1" | grep -q libgeotiff.so || exit 1'
    'head|1|set -o pipefail\nfirst=$(xdotool search --name x | head -1)'
    'grep_options_before_q|1|set -eo pipefail\ntiffinfo "$1" 2>/dev/null | grep -F -e "Bits" -q'
    'grep_m|1|set -euo pipefail\nfind . | grep --max-count=1 tif'
    'grep_quiet|1|set -euo pipefail\nfind . |& grep --quiet tif'
    'continued_line|1|set -euo pipefail\nfind . -name "*.tif" |\n    head -n 3'
    'continued_backslash|1|set -euo pipefail\nfind . -name "*.tif" \\\n    | grep -q a'
    'here_string|0|set -euo pipefail\nout=$(ldd "$1")\ngrep -q libgeotiff.so <<<"$out"'
    'grep_c|0|set -euo pipefail\n(($(ldd "$1" | grep -c libgeotiff.so) > 0))'
    'or_then_head|0|set -euo pipefail\ntrue || head -1 file'
    'in_quotes_and_comments|0|set -euo pipefail\necho \x27a | head\x27 "b | grep -q c"\n# ldd x | grep -q y'
    'no_pipefail|0|set -eu\nldd "$1" | grep -q libgeotiff.so'
    'allowed|0|set -uo pipefail\nprogram | head -1 >/dev/null # check-pipelines: allow (its status is read apart)'
)
for case in "${cases[@]}"; do
    IFS='|' read -r name refused lines <<<"$case"
    printf '#!/usr/bin/env bash\n%b\n' "$lines" >"$work/$name.sh"
    status=0
    out=$(python3 "$check" "$work/$name.sh") || status=$?
    if [[ $refused == 1 && $status -ne 1 ]] || [[ $refused == 0 && $status -ne 0 ]]; then
        echo "FALHA: $name: status $status, refused $refused: $out"
        failures=$((failures + 1))
    fi
done
if ((failures > 0)); then
    echo "$failures falha(s)"
    exit 1
fi
echo "check-pipelines: ${#cases[@]} casos conferidos"
