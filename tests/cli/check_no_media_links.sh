#!/usr/bin/env bash
# The program's binaries (everything in bin/ and bin/LibAV/ but the test and benchmark
# programs) must bind the media libraries and SDL at run time, never link them; the command
# line vekrip never links Qt.
set -u
dir=$1
status=0
checked=0
for bin in "$dir"/* "$dir"/LibAV/*; do
  [ -f "$bin" ] || continue
  case "$(basename "$bin")" in test_*|bench_*|*.txt|*.ini) continue ;; esac
  file -b "$bin" 2>/dev/null | grep -q ELF || { head -c4 "$bin" | grep -q ELF || continue; }
  checked=$((checked + 1))
  hits=$(ldd "$bin" | grep -E 'lib(avcodec|avformat|avfilter|avutil|avdevice|swscale|swresample|SDL2)' || true)
  if [ -n "$hits" ]; then
    echo "$bin links media libraries directly:"
    echo "$hits"
    status=1
  else
    echo "$bin: no media library linked"
  fi
done
if ldd "$dir/vekrip" | grep -q 'libQt'; then
  echo "$dir/vekrip links Qt"
  status=1
fi
[ $checked -gt 0 ] || { echo "no program binary found in $dir"; exit 1; }
exit $status
