#!/bin/sh
# windows_trust_test.sh - basefind.exe under Wine on real folders of a
# drive of the script's own, mapped to a temporary folder, so that no other
# test walks up to what it plants.
#
#   windows_trust_test.sh WINE BASEFIND_EXE owners|writers
#
# owners: a hit at the top of the drive belongs to another user of the
# host, as a folder any signed-in user may make in C:\ belongs to its
# maker: Wine shows such a file with another owner (the anonymous logon,
# S-1-5-7), and the hit is passed over for the fallbacks.  Only the host's
# superuser can give a file to another user: for anyone else the script
# skips (status 77).
#
# writers: Wine builds a folder's permission list from the host's mode, an
# Everyone entry that may add files and folders exactly when others may
# write.  A root others may write to is passed over, as C:\ is for a copy
# at C:\job\a\bin and C:\ProgramData for one below it; a private root is
# taken; and so is an open root where everyone may change the program's own
# file too.  (The sticky bit changes nothing under Wine.)
#
# WINEPREFIX comes from the environment.  Each row prints "ok" or what it
# got; the script fails when a row fails.
wine=$1 built=$2 kind=$3
planter=5101

if [ "$kind" = owners ] && [ "$(id -u)" -ne 0 ]; then
  echo "skipped: giving a file to another user of the host needs the superuser"
  exit 77
fi
. "$(dirname "$0")/wine_drive.sh"
letter=$(wine_free_drive)
if [ -z "$letter" ]; then
  echo "skipped: no free drive letter in the prefix"
  exit 77
fi
work=$(mktemp -d) || exit 1
chmod 755 "$work"
trap 'rm -f "$WINEPREFIX/dosdevices/$letter:"; rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
ln -s "$work" "$WINEPREFIX/dosdevices/$letter:"
drive=$(echo "$letter" | tr a-z A-Z):

export WINEDEBUG=-all
failures=0

# The line after a hit passed over for its owner, and after a root
# everyone may write to, in the home platform's words; hint holds the one
# the rows expect.
choice="choose the installation you mean: set QUORVEL_INSTALL_DIR=<type directory> in cmd, \$env:QUORVEL_INSTALL_DIR = '<type directory>' in PowerShell, or for every program started afterwards setx QUORVEL_INSTALL_DIR \"<type directory>\" (or the system settings' environment variables, then sign in again), a type directory being root\\tools\\<type>, such as C:\\Suite\\tools\\pcb"
ownerHint="hint: if you trust its owner, ask them or an administrator to give it to the Administrators group (Properties, Security, Advanced, Owner); or $choice"
writeHint="hint: ask its owner to take from Everyone, Users and Authenticated Users the right to create files and folders in it, in its permission list (Properties, Security), or install elsewhere; or $choice"
hint=$ownerHint

# row WHAT EXPECTED_OUT ERR_PATTERN COMMAND...: standard output compared
# with EXPECTED_OUT; standard error must be empty (ERR_PATTERN "") or two
# lines: one matching the grep pattern ERR_PATTERN, then $hint.
row() {
  what=$1 expected=$2 pattern=$3
  shift 3
  timeout 120 "$@" >"$work/out" 2>"$work/err"
  got=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
  lines=$(printf '%s' "$err" | grep -c '')
  if [ -z "$pattern" ]; then
    errOk=$([ -z "$err" ] && echo yes)
  else
    errOk=$([ "$lines" -eq 2 ] && printf '%s\n' "$err" | head -n 1 | grep -q -- "$pattern" &&
      [ "$(printf '%s\n' "$err" | sed -n 2p)" = "$hint" ] && echo yes)
  fi
  if [ "$got" = "$expected" ] && [ -n "$errOk" ]; then
    printf 'ok: %s\n' "$what"
  else
    printf 'FAILED: %s\n  expected: %s\n' "$what" "$expected"
    [ -z "$pattern" ] || printf '  and on standard error a line matching: %s\n  then: %s\n' \
      "$pattern" "$hint"
    printf '  got:      %s\n  error:    %s\n' "$got" "$err"
    failures=$((failures + 1))
  fi
}

if [ "$kind" = writers ]; then
  # Copies of the tool in folders made below the top of the drive, and the
  # user's own installation, named by the first fallback.
  mkdir -p "$work/job/a/bin" "$work/ProgramData/job/a/bin" "$work/binst/tools/pcb/bin" \
    "$work/binst/share/pcb"
  cp "$built" "$work/job/a/bin/basefind.exe"
  cp "$built" "$work/ProgramData/job/a/bin/basefind.exe"
  chmod -R go-w "$work"
  fallback="$drive\\binst\\share\\pcb\\symbols.lib"
  copy="$drive\\job\\a\\bin\\basefind.exe"
  export QUORVEL_INSTALL_DIR="$drive\\binst\\tools\\pcb"
  hint=$writeHint

  chmod 777 "$work"
  row "a copy at X:\\job\\a\\bin, X:\\ open to everyone" "$fallback" \
    "basefind: passed over \"$drive.\" (the program's walk): everyone may write to it" \
    "$wine" "$copy" symbols.lib
  chmod 777 "$work/ProgramData"
  chmod 755 "$work"
  row "a copy at X:\\ProgramData\\job\\a\\bin, X:\\ProgramData open to everyone" "$fallback" \
    "basefind: passed over \"$drive.ProgramData\" (the program's walk): everyone may write to it" \
    "$wine" "$drive\\ProgramData\\job\\a\\bin\\basefind.exe" symbols.lib
  row "the same copy, X:\\ private" "$drive\\share\\a\\symbols.lib" "" \
    "$wine" "$copy" symbols.lib
  chmod 777 "$work"
  chmod o+w "$work/job/a/bin/basefind.exe"
  row "X:\\ open, and the program's own file everyone may change" \
    "$drive\\share\\a\\symbols.lib" "" "$wine" "$copy" symbols.lib
  chmod o-w "$work/job/a/bin/basefind.exe"
  chmod 777 "$work/job/a/bin"
  row "X:\\ open, and the program's own folder" "$drive\\share\\a\\symbols.lib" "" \
    "$wine" "$copy" symbols.lib
  [ "$failures" -eq 0 ]
  exit
fi

# The planter's hit at the top of the drive, the victim's program below
# it, outside every installation, and the victim's own installation.
mkdir -p "$work/pcb/bin" "$work/vb/out" "$work/binst/tools/pcb/bin" "$work/binst/share/pcb"
cp "$built" "$work/pcb/bin/basefind.exe"
cp "$built" "$work/vb/out/pcbview.exe"
chown -R "$planter:$planter" "$work/pcb"

row "a hit another user planted at the top of a drive" \
  "$drive\\binst\\share\\pcb\\symbols.lib" 'pcbview: passed over .*pcb.bin.basefind\.exe.*S-1-5-7' \
  env QUORVEL_INSTALL_DIR="$drive\\binst\\tools\\pcb" "$wine" "$drive\\vb\\out\\pcbview.exe" symbols.lib
row "a tool of the suite" \
  "$drive\\binst\\tools\\pcb\\bin\\netlist" 'passed over .*S-1-5-7' \
  env QUORVEL_INSTALL_DIR="$drive\\binst\\tools\\pcb" "$wine" "$drive\\vb\\out\\pcbview.exe" -t bin/netlist
# The same hit, the user's own: taken, so the rows above are about owners.
chown -R 0:0 "$work/pcb"
row "the same hit, the user's own" "$drive\\share\\pcb\\symbols.lib" "" \
  env QUORVEL_INSTALL_DIR="$drive\\binst\\tools\\pcb" "$wine" "$drive\\vb\\out\\pcbview.exe" symbols.lib

[ "$failures" -eq 0 ]
