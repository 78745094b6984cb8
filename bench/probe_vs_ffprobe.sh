#!/usr/bin/env bash
# Probing the 10-s 1080p H.264/AAC benchmark file: Corvane's probe against
# `ffprobe -show_format -show_streams` on the same file in the same run.
#
#   bench/probe_vs_ffprobe.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is configured with -DCORVANE_BENCH=ON and has probe_bench and
# corvane-cli built. Prints medians in milliseconds, wall time and CPU time
# (all threads, user + system):
#   - ffprobe and `corvane-cli probe` as whole processes, run alternately;
#   - the probe in-process (probe_bench, Google Benchmark, 15 repetitions).
# On a busy machine wall times grow with the load; CPU times much less.
set -euo pipefail

build=$(cd "${1:?usage: probe_vs_ffprobe.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-21}
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$src/tests/fixtures/make_fixtures.sh" "$build/bench-media" bench
media="$build/bench-media/bench/h264_aac_1080p_10s.mp4"
cli="$build/bin/corvane-cli"
bench="$build/bench/probe_bench"
for tool in ffprobe "$cli" "$bench"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
export QT_QPA_PLATFORM=offscreen

measure() {  # command...: "wall_us cpu_us" of one run (cpu: user + system of the command)
    local start end cpu
    start=$(date +%s%N)
    # times in a subshell prints the shell's own times, then its children's.
    cpu=$( ("$@" >/dev/null 2>&1; times) | tail -n 1)
    end=$(date +%s%N)
    awk -v wall=$(((end - start) / 1000)) '{
        split($1, u, /[ms]/); split($2, s, /[ms]/)
        printf "%d %d\n", wall, (u[1] * 60 + u[2] + s[1] * 60 + s[2]) * 1000000
    }' <<<"$cpu"
}
median_ms() {  # microsecond values on stdin -> median in ms
    sort -n | awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000}'
}

ffprobe_runs=()
cli_runs=()
for ((i = 0; i < runs; i++)); do
    ffprobe_runs+=("$(measure ffprobe -v error -show_format -show_streams "$media")")
    cli_runs+=("$(measure "$cli" probe "$media")")
done
column() { printf '%s\n' "${@:2}" | awk -v c="$1" '{print $c}' | median_ms; }
ffprobe_ms=$(column 1 "${ffprobe_runs[@]}")
ffprobe_cpu=$(column 2 "${ffprobe_runs[@]}")
cli_ms=$(column 1 "${cli_runs[@]}")
cli_cpu=$(column 2 "${cli_runs[@]}")

# In-process medians from Google Benchmark (CSV: name,iterations,real_time,...).
bench_csv=$("$bench" --media="$media" --benchmark_format=csv 2>/dev/null)
bench_median() {  # benchmark name, column (3 wall, 4 CPU) -> median in ms
    echo "$bench_csv" | awk -F, -v n="\"$1/repeats:15/process_time/real_time_median\"" -v c="$2" '$1 == n {printf "%.1f", $c}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
line() {  # label wall cpu
    printf '%-58s wall %7s ms  (%s x ffprobe)   cpu %7s ms  (%s x ffprobe)\n' "$1" "$2" "$(ratio "$2" "$ffprobe_ms")" \
        "$3" "$(ratio "$3" "$ffprobe_cpu")"
}
echo "file: $media"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
line "ffprobe -show_format -show_streams (process, $runs runs)" "$ffprobe_ms" "$ffprobe_cpu"
line "corvane-cli probe (process, $runs runs)" "$cli_ms" "$cli_cpu"
line "probe in-process (BM_ProbeFile)" "$(bench_median BM_ProbeFile 3)" "$(bench_median BM_ProbeFile 4)"
line "  open and stream facts (BM_OpenAndClose)" "$(bench_median BM_OpenAndClose 3)" "$(bench_median BM_OpenAndClose 4)"
line "  open and first frame (BM_OpenAndFirstFrame)" "$(bench_median BM_OpenAndFirstFrame 3)" \
    "$(bench_median BM_OpenAndFirstFrame 4)"
line "  key frame at 10 % + thumbnail (BM_KeyFrameSeekAndThumbnail)" "$(bench_median BM_KeyFrameSeekAndThumbnail 3)" \
    "$(bench_median BM_KeyFrameSeekAndThumbnail 4)"
line "exact seek to 10 % + copy, as editors seek (BM_ExactSeekAndCopy)" "$(bench_median BM_ExactSeekAndCopy 3)" \
    "$(bench_median BM_ExactSeekAndCopy 4)"
