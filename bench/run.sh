#!/usr/bin/env bash
# The performance figures of the README in one run.
#
#   bench/run.sh [BUILD_DIR]          (default: build; configure it with -DOMFX_BENCH=ON and
#                                      -DCMAKE_BUILD_TYPE=Release or RelWithDebInfo)
#
# Environment: RUNS (repetitions per figure, median reported; default 3), READ_RUNS (the same
# for the read-back figures; default RUNS), SIZES (clip counts;
# default "1000 10000 100000"), EMBED=1 (also time a 0.5 GiB embedding next to cp of the same
# bytes), WORK (scratch folder; default a fresh one under /tmp, removed at the end).
#
# Composition scale: one export per run of the benchmark session (bench_session.h: 8 tracks of
# one-second clips, every other one crossfading, gain and pan points, referenced media) in a
# process of its own; time is the export calls' wall time, memory the process's peak resident
# size. Read-back: omfx_read_back (the object view opened and every mob's objects walked and
# read) and omfdump in its text, --json and --container forms, each timed by /usr/bin/time.
set -euo pipefail

BUILD=${1:-build}
RUNS=${RUNS:-3}
READ_RUNS=${READ_RUNS:-$RUNS}
SIZES=${SIZES:-"1000 10000 100000"}
EXPORT=$BUILD/bench/omfx_scale_export
READBACK=$BUILD/bench/omfx_read_back
OMFDUMP=$BUILD/tools/omfdump/omfdump
for tool in "$EXPORT" "$READBACK" "$OMFDUMP" "$BUILD/bench/omfx_embed_throughput"; do
  [ -x "$tool" ] || { echo "run.sh: $tool is missing (build with -DOMFX_BENCH=ON)" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "run.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 2; }

if [ -z "${WORK:-}" ]; then
  WORK=$(mktemp -d /tmp/omfx_perf_XXXXXX)
  trap 'rm -rf "$WORK"' EXIT
fi

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { tr ' ' '\n' | sed -n "s/^$1=//p"; }
# Runs a command READ_RUNS times under /usr/bin/time; prints "seconds peak_bytes" medians.
timed() {
  local t m
  for _ in $(seq "$READ_RUNS"); do
    /usr/bin/time -f "%e %M" -o "$WORK/time.txt" "$@" > /dev/null
    read -r t m < "$WORK/time.txt"
    echo "$t" >> "$WORK/t.txt"; echo $((m * 1024)) >> "$WORK/m.txt"
  done
  echo "$(median < "$WORK/t.txt") $(median < "$WORK/m.txt")"
  rm -f "$WORK/t.txt" "$WORK/m.txt"
}
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "nan" }'; }

echo "omfexport performance, $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), medians of $RUNS runs"
echo
echo "== Composition scale (export) =="
printf "%8s %10s %10s %10s %10s\n" clips seconds peak_MiB bytes/clip file_MB
declare -A SEC PEAK FILE
for n in $SIZES; do
  ts=(); ms=()
  for _ in $(seq "$RUNS"); do
    line=$("$EXPORT" "$n" "$WORK/export_$n.omf")
    ts+=("$(echo "$line" | field seconds)"); ms+=("$(echo "$line" | field peak_bytes)")
    FILE[$n]=$(echo "$line" | field file_bytes)
  done
  SEC[$n]=$(printf "%s\n" "${ts[@]}" | median)
  PEAK[$n]=$(printf "%s\n" "${ms[@]}" | median)
  printf "%8d %10.3f %10s %10.0f %10.1f\n" "$n" "${SEC[$n]}" "$(mib "${PEAK[$n]}")" \
    "$(ratio "${PEAK[$n]}" "$n")" "$(awk -v b="${FILE[$n]}" 'BEGIN { print b / 1e6 }')"
done
set -- $SIZES
if [ $# -ge 2 ]; then
  small=${@: -2:1}; big=${@: -1}
  echo "growth ${small} -> ${big} clips: time x$(ratio "${SEC[$big]}" "${SEC[$small]}")" \
       "(target <= 11), peak memory x$(ratio "${PEAK[$big]}" "${PEAK[$small]}")"
  echo "peak memory per clip at ${big} clips: $(awk -v b="${PEAK[$big]}" -v n="$big" 'BEGIN { printf "%.2f", b / n / 1024 }') KiB (target <= 4)"
fi

echo
echo "== Read-back (vs the export of the same file, vs the file's size) =="
printf "%8s %-22s %9s %9s %9s %9s\n" clips reader seconds peak_MiB x_export x_file
for n in $SIZES; do
  [ "$n" -ge 10000 ] || continue
  f=$WORK/export_$n.omf
  for form in read_back omfdump omfdump--json omfdump--container; do
    case $form in
      read_back) r=$(timed "$READBACK" "$f") ;;
      omfdump) r=$(timed "$OMFDUMP" "$f") ;;
      omfdump--json) r=$(timed "$OMFDUMP" --json "$f") ;;
      omfdump--container) r=$(timed "$OMFDUMP" --container "$f") ;;
    esac
    read -r t m <<< "$r"
    printf "%8d %-22s %9.2f %9s %9s %9s\n" "$n" "$form" "$t" "$(mib "$m")" \
      "$(ratio "$t" "${SEC[$n]}")" "$(ratio "$m" "${FILE[$n]}")"
  done
done
echo "(targets: x_export <= 2, x_file <= 2)"

echo
echo "== Embedding vs cp of the same bytes =="
# Embedding throughput: omfx_embed_throughput exports 0.5 GiB of 16- and 24-bit AIFF-C media
# embedded and copies the same files with cp, both synced, runs interleaved; it prints the median
# ratio (target <= 1.11) and the export's peak memory.
if [ "${EMBED:-0}" = 1 ]; then
  "$BUILD/bench/omfx_embed_throughput" --mib 512 --runs "$((RUNS < 5 ? 5 : RUNS))" --folder "$WORK"
else
  echo "embedding/cp ratio: not measured in this run (EMBED=1 measures a 0.5 GiB embedding next to cp)"
fi
