#!/usr/bin/env bash
# Sets up the machine, builds Pardovex and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARDOVEX_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
bin=build/release/bin

if [[ -x $bin/Pardovex && -n ${DISPLAY:-} ]]; then
    exec "$bin/Pardovex"
fi

# No display (or no dialog built): show the batch converter on a sample tile.
mkdir -p sample
"$bin/pardovex-sample" sample/MOD13A2.A2024001.h13v10.1_km_16_days_NDVI.tif
"$bin/pardovex-batch" sample/MOD13A2.A2024001.h13v10.1_km_16_days_NDVI.tif sample/NDVI_8bit.tif
echo "Amostra convertida: sample/NDVI_8bit.tif"
if [[ -x $bin/Pardovex ]]; then
    echo "Sem tela (DISPLAY vazio): o diálogo Pardovex precisa de um ambiente gráfico."
    echo "Numa área de trabalho, rode de novo scripts/run.sh ou $bin/Pardovex; por SSH, use ssh -X."
    echo "Sem tela alguma, scripts/test.sh abre o diálogo sob Xvfb e guarda uma imagem dele em"
    echo "build/release/tests/desktop/run/Pardovex.png."
fi
exit 0
