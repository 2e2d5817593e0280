#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   ./build.sh run  [args]   install what is missing, build, start the program
#   ./build.sh test [ctest args]  install what is missing, build, run every test
#   ./build.sh bench         build and run the benchmarks
# VEK_SANITIZE=address,undefined (or thread) builds into build-<sanitizers>/ instead.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD

packages=(
  build-essential cmake ninja-build pkg-config git
  libavcodec-dev libavformat-dev libavfilter-dev libavutil-dev libswscale-dev libswresample-dev
  libsdl2-dev libdvdread-dev libjpeg62-turbo-dev qt6-base-dev
  libgtest-dev libgmock-dev
  dvdauthor mjpegtools twolame genisoimage
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  local dir=build
  local san="${VEK_SANITIZE:-}"
  [ -n "$san" ] && dir="build-${san//,/-}"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DVEK_SANITIZE="$san" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)"
  builddir=$top/$dir
}

cmd="${1:-run}"
shift || true
install_missing
build
case "$cmd" in
  run)
    exec "$builddir/bin/vekrip" "$@"
    ;;
  test)
    cd "$builddir"
    export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
    exec ctest --output-on-failure -j "$(nproc)" "$@"
    ;;
  bench)
    for b in "$builddir"/bin/bench_*; do [ -x "$b" ] && "$b"; done
    ;;
  *)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
