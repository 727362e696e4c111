#!/bin/sh
# Installs the program into a fresh folder and checks what a desktop reads
# from there: the menu entry, the type of ".qmr" files and the icons.
# Arguments: the cmake program, the build folder, a folder to install into.
set -eu
cmake=$1
build=$2
prefix=$3
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
share=$prefix/share
desktop=$share/applications/quillmere.desktop
mime=$share/mime/packages/quillmere.xml
for file in "$prefix/bin/quillmere" "$desktop" "$mime" \
    "$share/icons/hicolor/scalable/apps/quillmere.svg" \
    "$share/icons/hicolor/scalable/mimetypes/application-x-quillmere.svg"; do
    [ -f "$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/quillmere" ] || fail "the program is not executable"

desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
xmllint --noout "$mime" || fail "xmllint refuses $mime"
xmllint --noout "$share/icons/hicolor/scalable/apps/quillmere.svg" || fail "the icon is no well-formed SVG"

# The entry starts the installed program, with its icon, for the installed type.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "${exec_line%% *}" = quillmere ] || fail "Exec names ${exec_line%% *}"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = quillmere ] || fail "Icon is not quillmere"
type=$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' "$mime")
[ "$(sed -n 's/^MimeType=//p' "$desktop")" = "$type;" ] || fail "MimeType is not $type"
[ "$(xmllint --xpath 'string(//*[local-name()="glob"]/@pattern)' "$mime")" = '*.qmr' ] || fail "no *.qmr glob"

# The desktop's own database tool takes the type in.
if command -v update-mime-database >/dev/null; then
    update-mime-database "$share/mime" || fail "update-mime-database refuses the type"
    [ -f "$share/mime/application/x-quillmere.xml" ] || fail "the type is not in the database"
fi
echo "desktop files are valid"
