#!/usr/bin/env bash
# Pictures of the main window's three pages, taken from the real window:
# docs/screenshots/page1.png, page2.png, page3.png.
#
# Runs the window on a private Xvfb display when Xvfb is installed, else on
# Qt's offscreen platform. The window starts with the default settings: it
# reads and renders into a scratch folder, never the user's own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MIROVOX_SCREENSHOT_BUILD:-$root/build-screenshots}
out=$root/docs/screenshots

generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$root/scripts/screenshots" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target mirovox_screenshots

scratch=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/tmp" "$scratch/config" "$out"

export TMPDIR=$scratch/tmp XDG_CONFIG_HOME=$scratch/config

if command -v Xvfb >/dev/null; then
  # Xvfb picks a free display and writes its number to the pipe.
  exec 3<> "$scratch/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
  done
  display=$(head -n1 "$scratch/display" | tr -d '[:space:]')
  exec 3>&-
  [ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$build/mirovox_screenshots" "$out"
else
  QT_QPA_PLATFORM=offscreen "$build/mirovox_screenshots" "$out"
fi
