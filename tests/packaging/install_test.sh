#!/usr/bin/env bash
# Installs the build into a scratch prefix whose path has spaces and accents, then builds a
# program of a stranger's against it twice, outside the tree (with find_package(Pardovex) and
# with pkg-config --cflags --libs pardovex), and has both convert a sample tile: the job ends
# Ok, with the bytes the build's pardovex-batch writes. With the real granules at hand, the
# installed pardovex-hdf-reader reads a field, named by SetGranuleReaderPath and found by
# default from the prefix's bin/.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR PARDOVEX_BATCH PARDOVEX_SAMPLE WORK_FOLDER CXX [FIXTURES_DIR]
set -euo pipefail
source_dir=$1
build=$2
batch=$3
sample=$4
work=$5
cxx=$6
fixtures=${7:-}
failures=0
fail() {
    echo "FALHA: $*"
    failures=$((failures + 1))
}

rm -rf "$work"
scratch="$work/instalação de teste"
prefix="$scratch/prefixo"
mkdir -p "$scratch"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    exit 1
fi

# What a user of the library needs, under the prefix.
pc=$(find "$prefix" -name pardovex.pc -path '*/pkgconfig/*')
config=$(find "$prefix" -name PardovexConfig.cmake -path '*/cmake/Pardovex/*')
[[ -n $pc && -n $config ]] || { echo "FALHA: sem pardovex.pc ou PardovexConfig.cmake em $prefix"; exit 1; }
libdir=$(dirname "$(dirname "$pc")")
for file in "$libdir/libpardovex.a" "$(dirname "$config")/PardovexConfigVersion.cmake" \
            "$prefix/include/pardovex/Conversion.h" "$prefix/include/pardovex/Messages.h" \
            "$prefix/libexec/pardovex/pardovex-hdf-reader" "$prefix/libexec/pardovex/pardovex-proj.so"; do
    [[ -f $file ]] || fail "não instalado: ${file#"$prefix"/}"
done

# Outside the tree: the consumer's sources are copied away from the checkout.
cp -R "$source_dir/tests/packaging/consumer" "$scratch/consumidor"
if ! cmake -S "$scratch/consumidor" -B "$scratch/com cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        >"$work/consumer-cmake.log" 2>&1 ||
   ! cmake --build "$scratch/com cmake" >>"$work/consumer-cmake.log" 2>&1; then
    cat "$work/consumer-cmake.log"
    exit 1
fi
found=$(sed -n 's/^Pardovex_DIR:PATH=//p' "$scratch/com cmake/CMakeCache.txt")
[[ $found == "$(dirname "$config")" ]] || fail "find_package achou o Pardovex em $found"

# pkgconf writes paths with spaces and accents escaped with backslashes, for a shell to read.
flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs pardovex) || fail "pkg-config pardovex"
eval "flags=($flags)"
mkdir -p "$scratch/com pkg-config"
if ! "$cxx" -std=c++20 "$scratch/consumidor/main.cpp" "${flags[@]}" -o "$scratch/com pkg-config/pardovex-consumer" \
        >"$work/consumer-pkg-config.log" 2>&1; then
    cat "$work/consumer-pkg-config.log"
    exit 1
fi

"$sample" "$scratch/MOD13A2.h13v10 NDVI ç.tif" >/dev/null
"$batch" -q "$scratch/MOD13A2.h13v10 NDVI ç.tif" "$scratch/build_NDVI8.tif"
for build_kind in "com cmake" "com pkg-config"; do
    output="$scratch/$build_kind/saída NDVI8.tif"
    if ! "$scratch/$build_kind/pardovex-consumer" "$scratch/MOD13A2.h13v10 NDVI ç.tif" "$output"; then
        fail "o programa $build_kind não converteu"
    elif [[ ! -f $output ]]; then
        fail "o programa $build_kind não gravou a saída"
    elif ! cmp -s "$output" "$scratch/build_NDVI8.tif"; then
        fail "o programa $build_kind grava outros bytes que pardovex-batch"
    fi
done

# A box in degrees: the installed converter loads PROJ's module from ../libexec/pardovex/.
"$batch" -q --bbox=-48,-15,-45,-12 "$scratch/MOD13A2.h13v10 NDVI ç.tif" "$scratch/build_caixa.tif"
if [[ ! -x $prefix/bin/pardovex-batch ]]; then
    fail "não instalado: bin/pardovex-batch"
elif ! "$prefix/bin/pardovex-batch" -q --bbox=-48,-15,-45,-12 "$scratch/MOD13A2.h13v10 NDVI ç.tif" \
        "$scratch/prefixo_caixa.tif" || ! cmp -s "$scratch/prefixo_caixa.tif" "$scratch/build_caixa.tif"; then
    fail "a caixa em graus, com o módulo da PROJ de ../libexec/pardovex/ do prefixo"
fi

granule=$fixtures/hdf/MOD11B2.A2017001.h14v04.006.2017013155631.hdf
if [[ -n $fixtures && -f $granule ]]; then
    consumer="$scratch/com cmake/pardovex-consumer"
    reader="$prefix/libexec/pardovex/pardovex-hdf-reader"
    "$consumer" "$granule" "$scratch/LST nomeado.tif" LST_Day_6km "$reader" && [[ -f "$scratch/LST nomeado.tif" ]] ||
        fail "o campo de um grânulo, com o leitor dado por SetGranuleReaderPath"
    # Beside neither the reader nor a libexec/: the granule is refused, and nothing written.
    if "$consumer" "$granule" "$scratch/LST sem leitor.tif" LST_Day_6km 2>/dev/null ||
       [[ -e "$scratch/LST sem leitor.tif" ]]; then
        fail "um grânulo convertido sem leitor ao alcance"
    fi
    cp "$consumer" "$prefix/bin/pardovex-consumer"
    "$prefix/bin/pardovex-consumer" "$granule" "$scratch/LST do prefixo.tif" LST_Day_6km &&
        cmp -s "$scratch/LST do prefixo.tif" "$scratch/LST nomeado.tif" ||
        fail "o campo de um grânulo, com o leitor de ../libexec/pardovex/ do prefixo"
else
    echo "sem os grânulos reais em ${fixtures:-(nenhuma pasta)}: o leitor instalado não é experimentado"
fi

((failures == 0)) || exit 1
echo "biblioteca instalada: ok"
