#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators without a single
# remark, agree with each other and with the icons, and the committed icons are what
# res/make_icon.py draws today.
# Usage: desktop_files_test.sh SOURCE_DIR VERSION WORK_FOLDER
set -euo pipefail
source_dir=$1
version=$2
work=$3
id=io.github.pardovex.pardovex
desktop=$source_dir/packaging/$id.desktop
metainfo=$source_dir/packaging/$id.metainfo.xml
failures=0
fail() {
    echo "FALHA: $*"
    failures=$((failures + 1))
}

# Hints count too: two main categories are only a hint, and they put the entry in two menus.
if ! report=$(desktop-file-validate "$desktop" 2>&1) || [[ -n $report ]]; then
    fail "desktop-file-validate: $report"
fi
# The program opens no file given to it, so it must not offer itself for any type.
grep -q '^MimeType=' "$desktop" && fail "a entrada declara MimeType"
[[ $(grep '^Exec=' "$desktop") == "Exec=Pardovex" ]] || fail "Exec não é Pardovex"
icon=$(sed -n 's/^Icon=//p' "$desktop")
# English by default, as desktops fall back to it, with both Portuguese translations.
for key in Name Comment GenericName; do
    for lang in "" "[pt_BR]" "[pt]"; do
        grep -q "^$key${lang//[/\\[}=." "$desktop" || fail "a entrada não tem $key$lang"
    done
done
grep -q '^Comment=Converts ' "$desktop" || fail "o Comment sem idioma não está em inglês"

if ! report=$(appstreamcli validate --no-net --pedantic --explain "$metainfo" 2>&1) ||
    grep -qE '^[EWIP]: ' <<<"$report"; then
    fail "appstreamcli validate: $report"
fi
grep -q "<id>$id</id>" "$metainfo" || fail "o id do metainfo não é $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "launchable não é $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "o metainfo não lista a versão $version"
grep -q '<url type="homepage">https://' "$metainfo" || fail "o metainfo não tem o endereço do projeto"
# The screenshot is the repository's own file, of the size the metainfo says.
shot=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">https://raw.githubusercontent.com/[^/]*/[^/]*/[^/]*/\(.*\)</image>.*|\1 \2 \3|p' "$metainfo")
if [[ -z $shot ]]; then
    fail "o metainfo não tem captura de tela do repositório"
else
    read -r shot_w shot_h shot_path <<<"$shot"
    [[ -f $source_dir/$shot_path ]] || fail "falta a captura $shot_path"
    [[ $(identify -format '%w %h' "$source_dir/$shot_path") == "$shot_w $shot_h" ]] ||
        fail "a captura $shot_path não tem $shot_w x $shot_h"
fi

# The icons: every size a desktop asks for, each a square of its size, each the drawing of
# today's design (pixels compared, so the PNG encoder's choices do not matter).
rm -rf "$work"
python3 "$source_dir/res/make_icon.py" --out "$work"
cmp -s "$work/Pardovex.ico" "$source_dir/res/Pardovex.ico" || fail "res/Pardovex.ico não é o que make_icon.py desenha"
for size in 16 24 32 48 64 128 256; do
    png=$source_dir/packaging/icons/${size}x${size}/$icon.png
    if [[ ! -f $png ]]; then
        fail "falta $png"
        continue
    fi
    [[ $(identify -format '%w %h' "$png") == "$size $size" ]] || fail "$png não tem ${size}x${size}"
    cmp -s <(convert "$png" -depth 8 rgb:-) <(convert "$work/icons/${size}x${size}/$icon.png" -depth 8 rgb:-) ||
        fail "$png não é o que make_icon.py desenha"
done
# The scalable icon: well-formed, on the design's grid, and what make_icon.py draws today.
svg=$source_dir/packaging/icons/scalable/$icon.svg
if [[ ! -f $svg ]]; then
    fail "falta $svg"
else
    python3 -c 'import sys, xml.dom.minidom as m; r = m.parse(sys.argv[1]).documentElement
sys.exit(r.tagName != "svg" or r.getAttribute("viewBox") != "0 0 32 32")' "$svg" || fail "$svg não é um SVG de 32 x 32 unidades"
    cmp -s "$svg" "$work/icons/scalable/$icon.svg" || fail "$svg não é o que make_icon.py desenha"
fi
# The small sizes are drawn on their own pixel grids, not resampled: flat cells of whole
# pixels, so that few colours make the picture (a resampled icon blends every edge).
for size in 16 24; do
    colours=$(convert "$source_dir/packaging/icons/${size}x${size}/$icon.png" -format '%k' info:)
    ((colours <= 64)) || fail "${size}x${size} tem $colours cores: reamostrado, não desenhado na grade"
done
# One design at every size: the colour at the centre of each cell's position agrees with
# the 32-pixel drawing, so no size is an unrelated picture.
reference=$(convert "$source_dir/packaging/icons/32x32/$icon.png" -depth 8 -format '%[pixel:p{10,6}] %[pixel:p{26,26}]' info:)
for size in 64 128 256; do
    scale=$((size / 32))
    colours=$(convert "$source_dir/packaging/icons/${size}x${size}/$icon.png" -depth 8 \
        -format "%[pixel:p{$((10 * scale + scale / 2)),$((6 * scale + scale / 2))}] %[pixel:p{$((26 * scale + scale / 2)),$((26 * scale + scale / 2))}]" info:)
    [[ $colours == "$reference" ]] || fail "${size}x${size} não segue o desenho de 32x32 ($colours, e não $reference)"
done

((failures == 0)) || exit 1
echo "entrada, metainfo e ícones: ok"
