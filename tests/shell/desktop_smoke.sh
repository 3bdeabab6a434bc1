#!/usr/bin/env bash
# Starts the desktop program on a virtual X display, checks that its main window appears,
# saves a screenshot and ends the program.   desktop_smoke.sh PROGRAM SCREENSHOT.png
set -euo pipefail
program=$1
shot=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
# The program must draw on the virtual display, whatever platform the other tests use.
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" & pid=$!
  for i in $(seq 1 180); do
    if xwininfo -root -tree | grep -q "\"Quillstream\""; then
      sleep 2
      import -window root "$2"
      kill "$pid"; wait "$pid" || true
      echo "main window shown; screenshot in $2"
      exit 0
    fi
    kill -0 "$pid" 2>/dev/null || { echo "the program ended early"; exit 1; }
    sleep 0.5
  done
  echo "no main window within 90 seconds"; kill "$pid"; exit 1
' smoke "$program" "$shot"
