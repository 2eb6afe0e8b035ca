#!/usr/bin/env bash
# Runs the README's GNU parallel recipes for many files and many machines, as the README
# prints them, on a small folder tree in a folder whose path holds spaces and accents: over
# the tree, and with -S over ssh (an ssh of the test's that, for any node, hands the command
# line to a shell on this machine, which splits it as a remote login shell does). Each output
# must be byte for byte what a direct pardovex-batch run writes. The Slurm recipe runs on a
# real Slurm, in tests/cluster.
# Usage: readme_recipes.sh README PARDOVEX_BATCH PARDOVEX_SAMPLE WORK_FOLDER
set -euo pipefail
readme=$1
batch=$2
sample=$3
work=$4
failures=0
fail() {
    echo "FALHA: $*"
    failures=$((failures + 1))
}
recipe() { # the README's line that starts with $1, exactly once
    local lines
    lines=$(grep -F -- "$1" "$readme" | grep -vE '^\s*#' || true)
    if [[ $(wc -l <<<"$lines") != 1 || -z $lines ]]; then
        echo "FALHA: o README não tem exatamente uma linha com: $1" >&2
        return 1
    fi
    printf '%s\n' "$lines"
}

tree_recipe=$(recipe "find dados -name")
ssh_recipe=$(recipe "| parallel -S ")
[[ $ssh_recipe =~ -S\ [^\ :]+ ]] || fail "a receita por ssh não tem -S MÁQUINAS"

rm -rf "$work"
mkdir -p "$work/bin" "$work/home"
tools=$(realpath "$work/bin")
ln -s "$(realpath "$batch")" "$tools/pardovex-batch"
# ssh [OPTIONS] NODE [--] COMMAND...: sshd joins the words with spaces and hands the line to
# the user's login shell, with SHELL set to it whatever the caller's environment has: the
# remote side of parallel runs its jobs through $SHELL.
cat >"$tools/ssh" <<'END_OF_SSH'
#!/usr/bin/env bash
while [[ $1 == -* ]]; do shift; done
shift
[[ ${1:-} == -- ]] && shift
SHELL=/bin/sh exec /bin/sh -c "$*"
END_OF_SSH
chmod +x "$tools/ssh"
export PATH="$tools:$PATH" HOME="$(realpath "$work/home")" LC_ALL=C.UTF-8
# The recipes run where a user's folder may be, with spaces and accents, whatever the build's.
work="$(realpath "$work")/pasta de trabalho, ação"
mkdir -p "$work/reference"
"$sample" "$work/amostra.tif" >/dev/null

# The tiles: vegetation-index, quality and plain layers, in nested folders and beside them.
tiles=(MOD13A2.A2024001.h13v10_NDVI.tif MOD13A2.A2024017.h13v10_EVI.tif
    a/MOD13A2.A2024033.h13v10_QC.tif a/b/MOD09A1.h13v10_refl.tif a/b/c/MOD13A2.A2024049_NDVI.tif)
make_tree() { # $1: folder that gets dados/
    for tile in "${tiles[@]}"; do
        mkdir -p "$1/dados/$(dirname "$tile")"
        cp "$work/amostra.tif" "$1/dados/$tile"
    done
}
# The rule comes from the path's letters, so each reference is converted at the same path.
make_tree "$work/reference"
for tile in "${tiles[@]}"; do
    (cd "$work/reference" && pardovex-batch -q -j1 "dados/$tile" "dados/$tile.ref")
done
same_as_reference() { # $1: output file, $2: tile; both paths from their folders' dados/
    [[ -f $1 ]] || { fail "falta $1"; return; }
    cmp -s "$1" "$work/reference/dados/$2.ref" || fail "$1 não é o que pardovex-batch grava para dados/$2"
}

# Every tile under dados/, one output folder per input folder.
make_tree "$work/tree"
(cd "$work/tree" && bash -c "$tree_recipe" </dev/null >"$work/tree.log" 2>&1) || fail "receita da árvore: $(cat "$work/tree.log")"
for tile in "${tiles[@]}"; do same_as_reference "$work/tree/saida/dados/$tile" "$tile"; done

# Across machines: the top folder's tiles, named by their full path, into one folder. Their
# names take the index rule whatever letters the work folder adds, so the references hold.
make_tree "$work/ssh"
mkdir -p "$work/ssh/saida"
(cd "$work/ssh" && bash -c "$ssh_recipe" </dev/null >"$work/ssh.log" 2>&1) || fail "receita por ssh: $(cat "$work/ssh.log")"
for tile in "${tiles[@]}"; do
    if [[ $tile == */* ]]; then
        [[ ! -e $work/ssh/saida/$(basename "$tile") ]] || fail "a receita por ssh converteu $tile, de uma subpasta"
    else
        same_as_reference "$work/ssh/saida/$tile" "$tile"
    fi
done

((failures == 0)) || exit 1
echo "receitas do README: ok"
