#!/usr/bin/env bash
# Checks every C++ file the repository tracks against .clang-format and lists those that
# clang-format would change; fails when there is any. `clang-format -i FILE` fixes one.
# Then refuses, in the shell scripts, pipelines whose result depends on timing
# (scripts/check-pipelines.py).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format not found (apt-get install clang-format)"; exit 2; }

offenders=()
while IFS= read -r -d '' file; do
    [[ -f $file ]] || continue
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        offenders+=("$file")
    fi
done < <(git ls-files -z '*.cpp' '*.h')

status=0
if ((${#offenders[@]})); then
    echo "${#offenders[@]} files differ from .clang-format:"
    printf '  %s\n' "${offenders[@]}"
    status=1
else
    echo "every C++ file follows .clang-format"
fi
python3 scripts/check-pipelines.py || status=1
exit $status
