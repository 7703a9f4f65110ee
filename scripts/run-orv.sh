#!/usr/bin/env bash
# Starts orv; without a display it starts a virtual one (Xvfb) and says so. A program folder
# without a host list gets the example list, so a first start shows something to watch.
set -euo pipefail
exe="$1"
folder="${ORVANE_HOME:-$(dirname "$exe")}"
example="$(dirname "$0")/../examples/hosts.default"
if [ ! -e "$folder/hosts.default" ] && [ -e "$example" ]; then
  cp "$example" "$folder/hosts.default"
  echo "run: no host list in $folder yet; starting with the example list."
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
fi
echo "run: no display found; starting Orvane Host Monitor on a virtual display (Xvfb)."
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -dpi 96" "$exe"
