# wine_drive.sh - sourced by the scripts that run programs under Wine on a
# drive of their own, so that a folder above theirs (the host's /tmp, which
# Wine shows as one anyone may empty, since it cannot show the sticky bit)
# is never on their programs' paths.
#
# wine_free_drive: prints the first drive letter, q to y, that the prefix
# ($WINEPREFIX/dosdevices) does not map yet; nothing when every one is taken.
wine_free_drive() {
  for candidate in q r s t u v w x y; do
    if [ ! -e "$WINEPREFIX/dosdevices/$candidate:" ] && [ ! -L "$WINEPREFIX/dosdevices/$candidate:" ]; then
      echo "$candidate"
      return 0
    fi
  done
}
