# Sourced by the scripts that time a conversion against the ffmpeg tool:
# the tool check, the 10-s 1080p25 benchmark media, the watermark as the tool
# draws it (a PNG logo and a text line with a shadow, through overlay and
# drawtext) and the figures' arithmetic. Before sourcing, set `build` (the
# build folder) and `work_name` (a folder under bench-media for this script).
# shellcheck shell=bash

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ours="$build/bench/corvane_convert_bench"
cli="$build/bin/corvane-cli"
for tool in ffmpeg fc-match /usr/bin/time "$ours" "$cli"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
export QT_QPA_PLATFORM=offscreen

bash "$src/tests/fixtures/make_fixtures.sh" "$build/bench-media" bench
media="$build/bench-media/bench/h264_aac_1080p_10s.mp4"
work="$build/bench-media/$work_name"
mkdir -p "$work"
logo="$work/logo.png"
[[ -s $logo ]] || ffmpeg -nostdin -v error -y -f lavfi -i "color=c=orange@0.7:size=240x120,format=rgba" \
    -frames:v 1 "$logo"
font=$(fc-match -f '%{file}' 'Liberation Sans:bold')
text="Corvane watermark"
overlay="[0:v][1:v]overlay=W-w-20:20,drawtext=fontfile=$font:text='$text':fontsize=48:fontcolor=white"
overlay+=":shadowcolor=black@0.78:shadowx=2:shadowy=2:x=20:y=h-20-th"

median() {  # file column -> median
    awk -v c="$2" '{print $c}' "$1" | sort -n |
        awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f", m}'
}
peak_mb() { awk '{if ($2 > m) m = $2} END {printf "%.0f", m / 1024}' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
