#!/usr/bin/env bash
# Converting the 10-s 1080p25 H.264/AAC benchmark file to MP4 with libx264 at
# 2000 kb/s: Corvane's encoder against the ffmpeg tool doing the same work,
# plain and with a watermark (a PNG logo and one line of text with a shadow;
# the tool draws them with overlay and drawtext). Runs alternate so that
# both sides meet the same machine load.
#
#   bench/convert-vs-ffmpeg.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is configured with -DCORVANE_BENCH=ON and has
# corvane_convert_bench and corvane-cli built. Prints the median wall time
# and peak memory of each case, and for each the ratios to the tool: time
# (targets: plain <= 1.05 x the tool, watermarked <= 1.0 x) and peak memory
# (target <= 1.05 x). Then a batch: corvane-cli converting 1, 2, 4 and 8
# copies of a 2-s cut of the source to AVI in one run, with the peak memory
# of each against one file (target: 8 files <= 1.10 x one).
set -euo pipefail

build=$(cd "${1:?usage: convert-vs-ffmpeg.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
work_name=convert
# shellcheck source=bench/watermark_bench.sh
source "$(dirname "${BASH_SOURCE[0]}")/watermark_bench.sh"

# The options the program writes for this source and profile.
options=" -b:v 2000k -r 25 -c:a copy -c:v libx264 -threads $(nproc)"
# shellcheck disable=SC2206
tool_options=($options)

run() {  # name command...: appends "seconds peak_kb" to $work/name.times
    local name=$1
    shift
    rm -f "$work/out.mp4"
    if ! /usr/bin/time -f "%e %M" -o "$work/.time" "$@" >/dev/null 2>"$work/$name.log"; then
        echo "$name failed; see $work/$name.log" >&2
        exit 1
    fi
    cat "$work/.time" >>"$work/$name.times"
}

cases=(ours_plain tool_plain ours_mark tool_mark)
for c in "${cases[@]}"; do rm -f "$work/$c.times"; done
for ((i = 0; i < runs; i++)); do
    run ours_plain "$ours" "$media" "$work/out.mp4" "$options"
    run tool_plain ffmpeg -nostdin -y -v error -i "$media" "${tool_options[@]}" "$work/out.mp4"
    run ours_mark "$ours" "$media" "$work/out.mp4" "$options" --logo "$logo" --text "$text"
    run tool_mark ffmpeg -nostdin -y -v error -i "$media" -i "$logo" -filter_complex "$overlay" \
        "${tool_options[@]}" "$work/out.mp4"
done


echo "source: $media"
echo "options: $options"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $runs runs each, alternating"
for c in "${cases[@]}"; do
    printf '%-11s median %6s s   peak memory %4s MB\n' "$c" "$(median "$work/$c.times" 1)" "$(peak_mb "$work/$c.times")"
done
compare() {  # label ours tool speed-target
    printf '%-12s time %s x the tool (target <= %s)   peak memory %s x the tool (target <= 1.05)\n' "$1" \
        "$(ratio "$(median "$work/$2.times" 1)" "$(median "$work/$3.times" 1)")" "$4" \
        "$(ratio "$(median "$work/$2.times" 2)" "$(median "$work/$3.times" 2)")"
}
compare plain: ours_plain tool_plain 1.05
compare watermarked: ours_mark tool_mark 1.00

# A batch in one process: memory must not grow with the number of files.
batch="$work/batch"
rm -rf "$batch"
mkdir -p "$batch/out"
ffmpeg -nostdin -v error -y -i "$media" -t 2 -c copy "$batch/cut.mp4"
for i in 1 2 3 4 5 6 7 8; do cp "$batch/cut.mp4" "$batch/clip$i.mp4"; done
printf '{"format": "AVI", "folder": "%s"}\n' "$batch/out" >"$batch/profile.json"
one=
for n in 1 2 4 8; do
    rm -f "$batch/out/"*
    clips=()
    for ((i = 1; i <= n; i++)); do clips+=("$batch/clip$i.mp4"); done
    rm -f "$work/batch$n.times"
    run "batch$n" "$cli" convert --profile "$batch/profile.json" "${clips[@]}"
    peak=$(awk '{print $2}' "$work/batch$n.times")
    [[ -n $one ]] || one=$peak
    printf 'batch of %d:  peak memory %4s MB, %s x one file%s\n' "$n" "$(awk -v k="$peak" 'BEGIN {printf "%.0f", k / 1024}')" \
        "$(ratio "$peak" "$one")" "$([[ $n == 8 ]] && echo ' (target <= 1.10)')"
done
