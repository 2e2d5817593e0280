#!/usr/bin/env bash
# Runs the libFuzzer targets and prints executions and findings per target.
#   scripts/fuzz.sh [-t SECONDS] [-r RUNS] [-p PARALLEL] [TARGET...]
#     -t  time per target (-max_total_time), default 10
#     -r  executions per target (-runs), default unlimited; the first limit reached ends a run
#     -p  targets run at once, default 1
#   TARGET: IniFile OptionText SetOption AVProbe OpenInputFile DvdTitles DvdStreamName
#           DvdInput FormatFile ProfileSettings (default: all)
# Builds build-fuzz (clang, -DVEK_FUZZ=ON) when needed and writes the seeds once into
# build-fuzz/fuzz/seeds. Each target's corpus grows in build-fuzz/fuzz/corpus/<target>;
# crash, leak and timeout inputs land in build-fuzz/fuzz/findings/<target>/, logs in
# build-fuzz/fuzz/logs/. Exits 1 when any target found something.
# The long run: scripts/fuzz.sh -t 1800 -r 1000000 -p 2
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
builddir=${VEK_FUZZ_BUILD:-$top/build-fuzz}
all_targets=(IniFile OptionText SetOption AVProbe OpenInputFile DvdTitles DvdStreamName DvdInput FormatFile
             ProfileSettings)

seconds=10
runs=-1
parallel=1
while getopts "t:r:p:h" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    r) runs=$OPTARG ;;
    p) parallel=$OPTARG ;;
    *) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

if [ ! -f "$builddir/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # Line tables are all a finding's stack needs; -O1 keeps the build short and the runs fast.
  CC=clang CXX=clang++ cmake -S "$top" -B "$builddir" -G Ninja -DVEK_FUZZ=ON "${launcher[@]}" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" >/dev/null
fi
cmake --build "$builddir" --target fuzz -j "${VEK_FUZZ_JOBS:-2}"

work=$builddir/fuzz
seeds_missing=0
for t in "${all_targets[@]}"; do
  [ -d "$work/seeds/$t" ] || seeds_missing=1
done
if [ "$seeds_missing" -eq 1 ]; then
  rm -rf "$work/seeds"
  "$top/scripts/make_fuzz_seeds.sh" "$work/seeds.new" "$builddir"
  mv "$work/seeds.new" "$work/seeds"
fi
mkdir -p "$work/logs"

# Memory: every target stays under 1 GB (-rss_limit_mb; a single allocation beyond it is a
# finding too). The sanitizer holds freed blocks back to catch their later use; 64 MB of
# them instead of its default 256 MB leaves the room to the libraries' own pictures.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1:quarantine_size_mb=64}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy

run_target() {
  local t=$1
  local exe=$builddir/bin/vekfuzz_$t
  local corpus=$work/corpus/$t
  local found=$work/findings/$t
  mkdir -p "$corpus" "$found"
  local args=(-print_final_stats=1 -max_total_time="$seconds" -runs="$runs" -timeout=30
              -rss_limit_mb=1024 -artifact_prefix="$found/")
  [ -f "$work/seeds/$t.dict" ] && args+=(-dict="$work/seeds/$t.dict")
  local status=0
  touch "$work/logs/$t.start"
  "$exe" "${args[@]}" "$corpus" "$work/seeds/$t" >"$work/logs/$t.log" 2>&1 || status=$?
  echo "$status" >"$work/logs/$t.status"
}

# One line per target from its log: executions, rate, peak memory, findings.
report() {
  local t=$1 log=$work/logs/$1.log
  local execs rate rss status findings
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  status=$(cat "$work/logs/$t.status")
  # Every crash, leak, timeout or out-of-memory input libFuzzer saved during this run.
  # A slow unit is the machine's load, not a finding.
  findings=$(find "$work/findings/$t" -type f ! -name 'slow-unit-*' -newer "$work/logs/$t.start" | wc -l)
  [ "$status" -ne 0 ] && [ "$findings" -eq 0 ] && findings=1
  printf '%-15s %12s %8s %8s %9s %s\n' "$t" "${execs:-?}" "${rate:-?}" "${rss:-?}" "$findings" \
    "$( [ "$findings" -eq 0 ] && echo ok || echo "see $log; inputs in $work/findings/$t/")"
  [ "$findings" -eq 0 ]
}

start=$(date +%s)
running=0
for t in "${targets[@]}"; do
  [ -x "$builddir/bin/vekfuzz_$t" ] || { echo "unknown target: $t" >&2; exit 2; }
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

printf '%-15s %12s %8s %8s %9s\n' target executions exec/s "rss MB" findings
failed=0
for t in "${targets[@]}"; do
  report "$t" || failed=1
done
echo "fuzzing took $(( $(date +%s) - start )) s"
exit "$failed"
