# Shared by the install tests: what an installation holds, and a run of an installed shell.

# Every file an installation holds, relative to its prefix.
installed_files=(
  bin/zarvik bin/zarvik-text bin/zarvik-glyphc bin/zarvik-glyphsheet
  share/zarvik/data.dat share/zarvik/keys.tsv
  share/man/man1/zarvik.1.gz share/man/man1/zarvik-text.1.gz
  share/man/man1/zarvik-glyphc.1.gz share/man/man1/zarvik-glyphsheet.1.gz
  share/applications/zarvik.desktop share/metainfo/example.c_seed_8a966f09.zarvik.metainfo.xml
  share/icons/hicolor/scalable/apps/zarvik.svg
  share/doc/zarvik/README.md share/doc/zarvik/copyright share/doc/zarvik/changelog.gz
  share/doc/zarvik/glyphs.txt share/doc/zarvik/keyboard.md share/doc/zarvik/keyboard.png
  share/doc/zarvik/samples.png
)
for size in 16 24 32 48 64 128 256; do
  installed_files+=("share/icons/hicolor/${size}x${size}/apps/zarvik.png")
done

fail() { echo "FAIL: $*" >&2; exit 1; }

# Types the sample sheet's keys (every consonant with every vowel key) into a headless run of
# the shell $1, started in the empty directory $2, and leaves the picture in $3.
draw_samples() {
  local zarvik=$1 dir=$2 png=$3
  (cd "$dir" && ZARVIK_VIDEO=headless ZARVIK_DRIVE_C="$dir" ZARVIK_SCREENSHOT="$png" \
    "$zarvik" <"$src/docs/samples.keys" >/dev/null) || fail "$zarvik did not end well"
  [[ -s $png ]] || fail "$zarvik wrote no screenshot"
}

# The installed shell $1, started far from the checkout, must draw what the built one draws
# from the checkout's glyph file: every glyph comes from the copy built into it.
check_draws_alone() {
  local zarvik=$1
  mkdir -p "$work/alone" "$work/checkout"
  cp "$src/data/data.dat" "$work/checkout/"
  draw_samples "$zarvik" "$work/alone" "$work/alone.png"
  draw_samples "$build/zarvik" "$work/checkout" "$work/checkout.png"
  cmp -s "$work/alone.png" "$work/checkout.png" ||
    fail "the installed zarvik draws otherwise than the built one with data/data.dat"
}

# The installed tools under prefix $1 work alone as well: glyphc makes the installed glyph
# file again of the installed source, glyphsheet draws it and draws the installed icon of
# it, zarvik-text knows the key table.
check_tools_alone() {
  local prefix=$1 share=$1/share/zarvik
  mkdir -p "$work/tools"
  "$prefix/bin/zarvik-glyphc" "$prefix/share/doc/zarvik/glyphs.txt" "$work/tools/data.dat" ||
    fail "zarvik-glyphc failed"
  cmp -s "$work/tools/data.dat" "$share/data.dat" ||
    fail "zarvik-glyphc makes another data.dat of the installed glyphs.txt"
  "$prefix/bin/zarvik-glyphsheet" "$share/data.dat" "$work/tools/sheet.png" ||
    fail "zarvik-glyphsheet failed"
  [[ -s $work/tools/sheet.png ]] || fail "zarvik-glyphsheet wrote no picture"
  "$prefix/bin/zarvik-glyphsheet" --svg Z "$share/data.dat" "$work/tools/icon.svg" ||
    fail "zarvik-glyphsheet --svg failed"
  cmp -s "$work/tools/icon.svg" "$prefix/share/icons/hicolor/scalable/apps/zarvik.svg" ||
    fail "the installed icon is not the installed glyph of Z"
  [[ $(printf 'KaLa BaDL\r\n' | "$prefix/bin/zarvik-text" to-unicode) == $'काला बादल\r' ]] ||
    fail "zarvik-text does not read KaLa BaDL as काला बादल"
}
