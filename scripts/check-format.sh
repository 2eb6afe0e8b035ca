#!/usr/bin/env bash
# Checks every C++ file the repository tracks against .clang-format and lists those that
# clang-format would change; fails when there is any. `clang-format -i FILE` fixes one.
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

if ((${#offenders[@]})); then
    echo "${#offenders[@]} files differ from .clang-format:"
    printf '  %s\n' "${offenders[@]}"
    exit 1
fi
echo "every C++ file follows .clang-format"
