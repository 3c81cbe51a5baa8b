#!/bin/sh
# message_box_test.sh - a message box really appears: box_program.exe, a
# program with no console, is started under Wine on a virtual display
# (Xvfb); the box captioned with its name is looked for with xdotool and
# answered with Return, and the program must report the OK button.
#
#   message_box_test.sh WINE WINESERVER BOX_PROGRAM CAPTION
#
# WINEPREFIX comes from the environment.  Wine takes its display when the
# wineserver starts, so this test has a wineserver of its own, on the
# virtual display, and stops it before the other tests start theirs.
# Exits 77 (skipped) when Xvfb or xdotool is missing.  Every wait is
# bounded.
wine=$1 wineserver=$2 program=$3 caption=$4

for tool in Xvfb xdotool timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (Debian packages xvfb, xdotool)"
    exit 77
  fi
done

work=$(mktemp -d) || exit 1
xvfb=
cleanup() {
  timeout 30 "$wineserver" -k >/dev/null 2>&1
  timeout 30 "$wineserver" -w >/dev/null 2>&1
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

unset DISPLAY
export WINEDEBUG=-all

# A wineserver of another display (or of the build's test listing) must end
# first: by itself if it can, so that a prefix being set up is finished.
timeout 30 "$wineserver" -w >/dev/null 2>&1
timeout 30 "$wineserver" -k >/dev/null 2>&1
timeout 30 "$wineserver" -w >/dev/null 2>&1

# The first Wine start of a fresh prefix sets it up, partly in the
# background: a session that starts at once after it finds the set-up half
# done and disturbs its programs.  Let such a session run to its end.
timeout 120 "$wine" cmd /c exit </dev/null >"$work/setup.log" 2>&1
timeout 60 "$wineserver" -w >/dev/null 2>&1

# Xvfb picks a free display and writes its number when it is ready.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 \
  3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
xvfb=$!
tries=0
until [ -s "$work/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:"
    cat "$work/xvfb.log"
    exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

# The program waits for its box at most 90 seconds; Wine itself at most 100.
timeout 100 "$wine" "$program" --detached 90 </dev/null >"$work/wine.log" 2>&1 &
box=$!

# The box: found within 60 seconds (a fresh prefix starts slowly), then
# answered; Return is sent again while the program still runs.
window=
tries=0
while [ -z "$window" ] && [ "$tries" -lt 300 ] && kill -0 "$box" 2>/dev/null; do
  window=$(timeout 10 xdotool search --name "^$caption\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] || sleep 0.2
  tries=$((tries + 1))
done
if [ -n "$window" ]; then
  echo "box window $window captioned \"$caption\""
  tries=0
  while kill -0 "$box" 2>/dev/null && [ "$tries" -lt 20 ]; do
    timeout 10 xdotool key --window "$window" Return >/dev/null 2>&1
    sleep 0.5
    tries=$((tries + 1))
  done
else
  echo "no window captioned \"$caption\" appeared"
  kill "$box" 2>/dev/null
fi
wait "$box"
status=$?
# The session ends by itself once the program has.
timeout 30 "$wineserver" -w >/dev/null 2>&1
cat "$work/wine.log"
case $status in
  0) echo "the box was shown and answered with OK" ;;
  3) echo "the program could not show its box" ;;
  4) echo "the message went to a standard stream instead of a box" ;;
  124) echo "the box was never answered" ;;
  *) echo "the program ended with status $status" ;;
esac
[ -n "$window" ] && [ "$status" -eq 0 ]
