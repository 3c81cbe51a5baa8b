#!/bin/sh
# windows_paths_test.sh - basefind.exe under Wine on trees that only the
# host can lay out: symbolic links made on the host inside the prefix's
# drive C: (Wine shows them to Windows programs as the files they reach,
# as Windows links are reached), and an installation below a path of about
# 300 characters, started by Wine itself (a Windows launcher's
# CreateProcessA cannot start a program there).
#
#   windows_paths_test.sh WINE BASEFIND_EXE
#
# WINEPREFIX comes from the environment.  Each row prints "ok" or what it
# got; the script fails when a row fails.
wine=$1 built=$2

drive_c="$WINEPREFIX/drive_c"
work=$(mktemp -d "$drive_c/qvpaths.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
name=${work##*/}
win="C:\\$name" # the tree as Windows programs name it

export WINEDEBUG=-all
failures=0

# row WHAT EXPECTED COMMAND...: runs the command, standard output compared
# with EXPECTED (Windows ends lines with \r\n).
row() {
  what=$1 expected=$2
  shift 2
  got=$(timeout 120 "$@" 2>&1 | tr -d '\r')
  if [ "$got" = "$expected" ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    echo "  expected: $expected"
    echo "  got:      $got"
    failures=$((failures + 1))
  fi
}

mkdir -p "$work/inst/tools/pcb/bin" "$work/inst/share/pcb" "$work/Links"
cp "$built" "$work/inst/tools/pcb/bin/basefind.exe"
# A command link as WinGet makes them, in a Links folder on PATH.
ln -s "$work/inst/tools/pcb/bin/basefind.exe" "$work/Links/basefind.exe"
# A linked folder, relative.
ln -s inst/tools/pcb/bin "$work/pcbbin"

row "a file link in a Links folder on PATH" "$win\\inst\\tools\\pcb\\bin" \
  env WINEPATH="$win\\Links" "$wine" cmd /c "basefind -t bin"
row "the same link by its full path" "$win\\inst\\tools\\pcb" \
  "$wine" "$win\\Links\\basefind.exe" -t
row "a linked folder on PATH" "$win\\inst\\tools\\pcb" \
  env WINEPATH="$win\\pcbbin" "$wine" cmd /c "basefind -t"

# An installation below a path of 300 characters: five folders of 59.
long=$work deep=$win
for i in 1 2 3 4 5; do
  part=$(printf "%059d" "$i")
  long=$long/$part deep=$deep\\$part
done
mkdir -p "$long/tools/pcb/bin" "$long/share/pcb"
cp "$built" "$long/tools/pcb/bin/basefind.exe"
row "an installation below ${#deep} characters" "$deep\\tools\\pcb" \
  "$wine" "$deep\\tools\\pcb\\bin\\basefind.exe" -t
row "its share tree" "$deep\\share\\pcb\\x" \
  "$wine" "$deep\\tools\\pcb\\bin\\basefind.exe" x

[ "$failures" -eq 0 ]
