#!/bin/sh
# wineserver.sh - the one wineserver the Windows tests share while CTest
# runs them (the fixture "wineserver" of tests/CMakeLists.txt).
#
#   wineserver.sh start WINE WINESERVER     set the prefix up, then keep a wineserver up
#   wineserver.sh stop WINE WINESERVER      end it (always succeeds)
#
# WINEPREFIX comes from the environment.
#
# Without a running wineserver every Wine start sets one up anew (over a
# second each), so one stays up, in the emulator's prefix, for the whole
# run.  Wine takes its display when the wineserver starts: this one has
# none, so that a message box returns at once instead of waiting for a
# button (the test that a box really appears, message_box_test.sh, runs
# before, with a wineserver of its own on a virtual display).
wine=$2 wineserver=$3

case $1 in
start)
  # The first Wine program of a session also starts the prefix's system
  # services, which keep the descriptors they inherit until the wineserver
  # ends: they start from here, on /dev/null, or CTest would wait for the
  # output pipe of whichever test came first.
  exec </dev/null >/dev/null 2>&1
  unset DISPLAY
  # A session still running (the build's test listing, the message-box
  # test) ends by itself if it can, else it is stopped.
  timeout 30 "$wineserver" -w
  "$wineserver" -k
  "$wineserver" -w
  # The first Wine start of a fresh prefix sets it up, partly in the
  # background; a wineserver stopped in the middle of that leaves the next
  # session to take it up again, under the tests' feet.  So the prefix is
  # set up in a session of its own, which ends by itself (-w), before the
  # tests' wineserver starts: persistent (-p), its services started by one
  # program run here.
  mkdir -p "$WINEPREFIX" && "$wine" cmd /c exit && "$wineserver" -w &&
    "$wineserver" -p && exec "$wine" cmd /c exit
  ;;
stop)
  "$wineserver" -k
  "$wineserver" -w
  exit 0
  ;;
*)
  echo "usage: wineserver.sh start|stop WINE WINESERVER" >&2
  exit 2
  ;;
esac
