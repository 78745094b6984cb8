#!/usr/bin/env bash
# Probing the 10-s 1080p H.264/AAC benchmark file: Corvane's probe against
# `ffprobe -show_format -show_streams` on the same file in the same run.
#
#   bench/probe_vs_ffprobe.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is configured with -DCORVANE_BENCH=ON and has probe_bench and
# corvane-cli built. Prints medians in milliseconds:
#   - ffprobe and `corvane-cli probe` as whole processes, run alternately;
#   - the probe in-process (probe_bench, Google Benchmark, 15 repetitions).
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

elapsed_us() {  # command...: wall time of one run in microseconds
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
median_ms() {  # microsecond values on stdin -> median in ms
    sort -n | awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000}'
}

ffprobe_times=()
cli_times=()
for ((i = 0; i < runs; i++)); do
    ffprobe_times+=("$(elapsed_us ffprobe -v error -show_format -show_streams "$media")")
    cli_times+=("$(elapsed_us "$cli" probe "$media")")
done
ffprobe_ms=$(printf '%s\n' "${ffprobe_times[@]}" | median_ms)
cli_ms=$(printf '%s\n' "${cli_times[@]}" | median_ms)

# In-process medians from Google Benchmark (CSV: name,iterations,real_time,...).
bench_csv=$("$bench" --media="$media" --benchmark_format=csv 2>/dev/null)
bench_median() {  # benchmark name -> median real time in ms
    echo "$bench_csv" | awk -F, -v n="\"$1/repeats:15/real_time_median\"" '$1 == n {print $3}'
}
probe_ms=$(bench_median BM_ProbeFile)
open_ms=$(bench_median BM_OpenAndClose)
keyframe_ms=$(bench_median BM_KeyFrameSeekAndThumbnail)
exact_ms=$(bench_median BM_ExactSeekAndCopy)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "file: $media"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo "ffprobe -show_format -show_streams (process, $runs runs): median $ffprobe_ms ms"
echo "corvane-cli probe (process, $runs runs):                  median $cli_ms ms  ($(ratio "$cli_ms" "$ffprobe_ms") x ffprobe)"
echo "probe in-process (probe_bench BM_ProbeFile):             median $probe_ms ms  ($(ratio "$probe_ms" "$ffprobe_ms") x ffprobe)"
echo "  of which open and stream facts (BM_OpenAndClose):      median $open_ms ms"
echo "  key frame at 10 % + thumbnail (BM_KeyFrameSeekAndThumbnail): median $keyframe_ms ms"
echo "exact seek to 10 % + copy, as an editor seeks (BM_ExactSeekAndCopy): median $exact_ms ms"
