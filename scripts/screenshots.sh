#!/usr/bin/env bash
# Renders the windows offscreen into PNG files for looking at them: the main window in each
# of the seven themes, its open profile list, the profile settings dialog, the About box and
# the cover. Usage: scripts/screenshots.sh [OUTPUT_FOLDER]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
if [ ! -f build/build.ninja ]; then
  echo "build/ is not configured yet: run ./build.sh test -N first" >&2
  exit 1
fi
ninja -C build -j2 test_ui >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
(cd build/bin && QT_QPA_PLATFORM=offscreen VEK_SCREENSHOT_DIR="$out" \
  ./test_ui --gtest_filter='Screenshots.*' --gtest_brief=1)
ls -1 "$out"/*.png
