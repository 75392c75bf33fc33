#!/bin/bash
# fuzz/run.sh TARGET SECONDS [libFuzzer options...]
# Runs one fuzz target for SECONDS under the address and undefined-behaviour sanitizers, with
# the budget of one input (10 s, 1 GB). The libFuzzer programs come from a build folder made with
#   CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DFISCANA_FUZZ=ON
#   cmake --build build-fuzz --target fuzz_targets
# (FISCANA_FUZZ_BUILD names another folder). The working corpus grows in
# <build>/fuzz-corpus/TARGET, starting from the target's seeds/ and found/ folders; inputs that
# crash, hang or run out of memory land in <build>/fuzz-findings/TARGET. A finding, once
# mended, is kept in the target's found/ folder so that fuzz_replay replays it.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
src=$(cd "$(dirname "$0")/.." && pwd)
build=${FISCANA_FUZZ_BUILD:-$src/build-fuzz}
program=$build/fuzz/fuzz_$target
if [ ! -x "$program" ]; then
  echo "fuzz/run.sh: no program $program (build the target fuzz_targets in $build)" >&2
  exit 2
fi
home=$(find "$src" -path "$build" -prune -o -type d -path "*/fuzz/$target" -print | head -n 1)
if [ -z "$home" ] || [ ! -d "$home/seeds" ]; then
  echo "fuzz/run.sh: no seeds/ folder for $target" >&2
  exit 2
fi
corpus=$build/fuzz-corpus/$target
findings=$build/fuzz-findings/$target
scratch=$build/fuzz-scratch/$target
mkdir -p "$corpus" "$findings" "$scratch"
folders=("$corpus" "$home/seeds")
[ -d "$home/found" ] && folders+=("$home/found")
# Further seed folders the target takes from files the project keeps anyway (seeds.also: a folder
# relative to the target's folder and a file ending on each line).
if [ -f "$home/seeds.also" ]; then
  while read -r dir _; do [ -n "$dir" ] && [ -d "$home/$dir" ] && folders+=("$home/$dir"); done < "$home/seeds.also"
fi

# Inputs run in a folder of their own: a script's relative paths and scratch files land there.
cd "$scratch"
export FISCANA_FUZZ_TMP="$scratch"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
exec "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=1024 \
  -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" "$@" "${folders[@]}"
