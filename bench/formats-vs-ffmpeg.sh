#!/usr/bin/env bash
# The newer output formats on the 10-s 1080p25 H.264/AAC benchmark file, with
# the watermark design of convert-vs-ffmpeg.sh (a PNG logo and a text line
# with a shadow; the tool draws them with overlay and drawtext): Corvane's
# encoder against the ffmpeg tool given the same encoder options, runs
# alternating. Then libx264's constant quality "Good" against the "Smart Fit"
# bit rate on the same source (no watermark): file size and mean SSIM against
# the source (this FFmpeg has no libvmaf).
#
#   bench/formats-vs-ffmpeg.sh BUILD_DIR [RUNS] [FORMAT...]
#
# BUILD_DIR is configured with -DCORVANE_BENCH=ON and has corvane-cli and
# corvane_convert_bench built. FORMAT is a profile name ("MP4 HEVC", "WebM",
# "MKV AV1", "MOV ProRes"; all four by default). SPEED=Fastest (or Fast,
# Faster) sets the profile's speed: at "Default", VP9 and x265 take minutes
# per run on a small machine. The option strings come from corvane-cli
# options for each profile, so they are the program's own. Prints each
# case's median wall time and peak memory and the ratios to the tool
# (targets: time <= 1.05 x, memory <= 1.05 x).
set -euo pipefail

build=$(cd "${1:?usage: formats-vs-ffmpeg.sh BUILD_DIR [RUNS] [FORMAT...]}" && pwd)
runs=${2:-3}
shift $(($# > 1 ? 2 : 1))
formats=("$@")
((${#formats[@]})) || formats=("MP4 HEVC" "WebM" "MKV AV1" "MOV ProRes")
speed=${SPEED:-Default}
work_name=formats
# shellcheck source=bench/watermark_bench.sh
source "$(dirname "${BASH_SOURCE[0]}")/watermark_bench.sh"
# A design that draws something, so that the options are those of a run
# with a watermark.
design="$work/design.json"
cat >"$design" <<'JSON'
{"version": 1, "layers": [{"kind": "shape", "ShapeKind": 2,
  "State": {"Points": [[40, 40], [120, 100]], "Color": "#FFFFFF", "FillColor": "#FFFFFF", "Filled": true}}]}
JSON

options_for() {  # profile JSON -> the option string corvane-cli options prints
    printf '%s' "$1" >"$work/profile.json"
    "$cli" options --profile "$work/profile.json" --design "$design" "$media" 2>/dev/null |
        sed -n 's/.*"Options":"\([^"]*\)".*/\1/p'
}

run() {  # name output command...: appends "seconds peak_kb" to $work/name.times
    local name=$1 out=$2
    shift 2
    rm -f "$out"
    if ! /usr/bin/time -f "%e %M" -o "$work/.time" "$@" >/dev/null 2>"$work/$name.log"; then
        echo "$name failed; see $work/$name.log" >&2
        exit 1
    fi
    cat "$work/.time" >>"$work/$name.times"
}


echo "source: $media"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $runs runs each, alternating, speed $speed"
for format in "${formats[@]}"; do
    options=$(options_for "{\"format\": \"$format\", \"speed\": \"$speed\", \"folder\": \"$work\"}")
    [[ -n $options ]] || { echo "$format: corvane-cli options gave nothing" >&2; exit 1; }
    ext=$(printf '%s' "$format" | sed 's/MP4.*/mp4/; s/WebM/webm/; s/MKV.*/mkv/; s/MOV.*/mov/')
    out="$work/out.$ext"
    # shellcheck disable=SC2206
    tool_options=($options)
    key=${format// /_}
    rm -f "$work/ours_$key.times" "$work/tool_$key.times"
    for ((i = 0; i < runs; i++)); do
        run "ours_$key" "$out" "$ours" "$media" "$out" "$options" --logo "$logo" --text "$text"
        run "tool_$key" "$out" ffmpeg -nostdin -y -v error -i "$media" -i "$logo" -filter_complex "$overlay" \
            "${tool_options[@]}" "$out"
    done
    ot=$(median "$work/ours_$key.times" 1)
    tt=$(median "$work/tool_$key.times" 1)
    om=$(peak_mb "$work/ours_$key.times")
    tm=$(peak_mb "$work/tool_$key.times")
    printf '%-10s %s\n' "$format" "options:$options"
    printf '%-10s ours %6s s %5s MB   tool %6s s %5s MB   time %s x (<= 1.05)   memory %s x (<= 1.05)\n' \
        "$format" "$ot" "$om" "$tt" "$tm" "$(ratio "$ot" "$tt")" "$(ratio "$om" "$tm")"
done

# Constant quality against the bit rate, for MP4 with libx264.
ssim() {  # output -> mean SSIM against the source
    ffmpeg -nostdin -v info -i "$1" -i "$media" -lavfi "[0:v][1:v]ssim" -f null - 2>&1 |
        sed -n 's/.*SSIM .* All:\([0-9.]*\).*/\1/p' | tail -n 1
}
for quality in "Bit rate" "Good"; do
    options=$(options_for "{\"format\": \"MP4\", \"quality\": \"$quality\", \"speed\": \"$speed\", \"folder\": \"$work\"}")
    out="$work/quality_${quality// /_}.mp4"
    "$ours" "$media" "$out" "$options" 2>/dev/null
    printf 'MP4 %-9s %-58s %8d kB   SSIM %s\n' "\"$quality\"" "$options" "$(($(stat -c %s "$out") / 1024))" "$(ssim "$out")"
done
