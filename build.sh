#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   ./build.sh run  [args]   install what is missing, build, start the window program
#   ./build.sh run-cli [args]  the same for the command line (vekrip)
#   ./build.sh test [ctest args]  install what is missing, build, run every test (and, without
#                            args, each fuzz target for a few seconds: scripts/fuzz.sh)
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
  clang libclang-rt-14-dev
  appstream desktop-file-utils man-db file bash-completion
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
    local launcher=()
    # ccache, when the machine has it, makes rebuilds in other trees cheap.
    command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$dir" -G Ninja -DVEK_SANITIZE="$san" "${launcher[@]}" >/dev/null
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
    exec "$builddir/bin/vekrip-gui" "$@"
    ;;
  run-cli)
    exec "$builddir/bin/vekrip" "$@"
    ;;
  test)
    cd "$builddir"
    export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
    # What the thread checker reports inside the uninstrumented media libraries.
    [[ "${VEK_SANITIZE:-}" == *thread* ]] && export TSAN_OPTIONS="suppressions=$top/tests/tsan.supp ${TSAN_OPTIONS:-}"
    ctest --output-on-failure -j "$(nproc)" "$@"
    # Fuzz regression: every fuzz target for a few seconds on its seeds and saved corpus
    # (plain "./build.sh test" only; VEK_FUZZ_CHECK=0 skips it).
    if [ -z "${VEK_SANITIZE:-}" ] && [ $# -eq 0 ] && [ "${VEK_FUZZ_CHECK:-1}" != 0 ]; then
      "$top/scripts/fuzz.sh" -t "${VEK_FUZZ_SECONDS:-5}" -p "$(nproc)"
    fi
    ;;
  bench)
    for b in "$builddir"/bin/bench_*; do [ -x "$b" ] && "$b"; done
    ;;
  *)
    echo "usage: $0 run|run-cli|test|bench" >&2
    exit 2
    ;;
esac
