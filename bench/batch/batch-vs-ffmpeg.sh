#!/usr/bin/env bash
# A batch of eight 4-s 720p25 H.264/AAC files with a watermark (a PNG logo and
# a line of text), converted to MP4 (libx264) and to AVI (mpeg4):
# `corvane-cli convert --jobs auto` against `--jobs 1` and against the ffmpeg
# tool converting two files at a time (xargs -P2) with the same option
# strings, the tool drawing the logo and text with overlay and drawtext.
# Also the peak memory of `--jobs 2` over the eight files against that of one
# file alone.
#
#   bench/batch/batch-vs-ffmpeg.sh BUILD_DIR [RUNS]
#
# BUILD_DIR has corvane-cli built. RUNS (default 1) rounds, each running
# every case once in turn; the medians are printed with the ratios and their
# targets: auto <= 1.0 x the tool's -P2 wall for MP4 and <= 0.9 x for AVI;
# auto at least 1.3 x faster than --jobs 1 for AVI; --jobs 2 peak memory
# <= 2.2 x one file's. The CPU time of each case is printed beside its wall
# time: on a machine that other work shares, the wall times follow that
# work's load, the CPU times much less.
set -euo pipefail

build=$(cd "${1:?usage: batch-vs-ffmpeg.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-1}
cli="$build/bin/corvane-cli"
for tool in ffmpeg fc-match xargs /usr/bin/time "$cli"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
export QT_QPA_PLATFORM=offscreen

work="$build/bench-media/batch"
mkdir -p "$work/src"
sources=()
for i in 0 1 2 3 4 5 6 7; do
    f="$work/src/clip$i.mp4"
    [[ -s $f ]] || ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=4" \
        -f lavfi -i "sine=frequency=$((400 + 50 * i)):duration=4" -c:v libx264 -preset veryfast -b:v 3000k \
        -pix_fmt yuv420p -c:a aac -b:a 128k "$f"
    sources+=("$f")
done
logo="$work/logo.png"
[[ -s $logo ]] || ffmpeg -nostdin -v error -y -f lavfi -i "color=c=orange@0.7:size=240x120,format=rgba" \
    -frames:v 1 "$logo"
font=$(fc-match -f '%{file}' 'Liberation Sans:bold')
text="Corvane watermark"
cat >"$work/design.json" <<EOF
{"version": 1, "layers": [
  {"kind": "text", "Lines": ["$text"],
   "State": {"PosX": 3, "PosY": 90, "FontName": "Liberation Sans", "FontSize": 36, "Color": "#FFFFFF", "Shadow": true}},
  {"kind": "image", "FileName": "logo.png", "State": {"PosX": 80, "PosY": 5}}
]}
EOF
overlay="[0:v][1:v]overlay=W-w-20:20,drawtext=fontfile=$font:text='$text':fontsize=36:fontcolor=white"
overlay+=":shadowcolor=black@0.78:shadowx=2:shadowy=2:x=20:y=h-40-th"

run() {  # name command...: appends "seconds peak_kb cpu_seconds" to $work/name.times
    local name=$1
    shift
    rm -rf "$work/out"
    mkdir -p "$work/out"
    if ! /usr/bin/time -f "%e %M %U %S" -o "$work/.time" "$@" >"$work/$name.log" 2>&1; then
        echo "$name failed; see $work/$name.log" >&2
        exit 1
    fi
    awk '{printf "%s %s %.2f\n", $1, $2, $3 + $4}' "$work/.time" >>"$work/$name.times"
}

# The tool's tasks, two at a time later: each file with the option string
# the program builds for it (file, options, output; NUL-separated).
tool_tasks() {  # format extension
    local format=$1 ext=$2
    "$cli" options --profile "$work/$format.json" --design "$work/design.json" "${sources[@]}" 2>/dev/null |
        sed -E 's/.*"FileName":"([^"]*)","Options":"([^"]*)".*/\1\t\2/' |
        while IFS=$'\t' read -r file options; do
            printf '%s\t%s\t%s\0' "$file" "$options" "$work/out/$(basename "${file%.*}").$ext"
        done >"$work/$format.tasks"
}
# shellcheck disable=SC2016
one_tool_task='IFS=$'"'"'\t'"'"' read -r file options out <<<"$1"
exec ffmpeg -nostdin -y -v error -i "$file" -i "$2" -filter_complex "$3" $options "$out"'

formats=(MP4 AVI)
for format in "${formats[@]}"; do
    printf '{"format": "%s", "folder": "%s"}\n' "$format" "$work/out" >"$work/$format.json"
    for c in auto jobs1 tool jobs2 one; do rm -f "$work/${format}_$c.times"; done
done
for ((r = 0; r < runs; r++)); do
    for format in "${formats[@]}"; do
        ext=$(tr '[:upper:]' '[:lower:]' <<<"$format")
        convert=("$cli" convert --profile "$work/$format.json" --design "$work/design.json")
        run "${format}_auto" "${convert[@]}" --jobs auto "${sources[@]}"
        run "${format}_jobs1" "${convert[@]}" --jobs 1 "${sources[@]}"
        tool_tasks "$format" "$ext"
        run "${format}_tool" xargs -0 -P2 -a "$work/$format.tasks" -I{} bash -c "$one_tool_task" _ {} "$logo" "$overlay"
        run "${format}_jobs2" "${convert[@]}" --jobs 2 "${sources[@]}"
        run "${format}_one" "${convert[@]}" "${sources[0]}"
    done
done

median() {  # file column -> median
    awk -v c="$2" '{print $c}' "$1" | sort -n |
        awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f", m}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

echo "sources: 8 x 4 s 1280x720 25 fps H.264/AAC; design: one text line and a PNG logo"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $runs round(s)"
for format in "${formats[@]}"; do
    t() { median "$work/${format}_$1.times" 1; }
    m() { median "$work/${format}_$1.times" 2; }
    c() { median "$work/${format}_$1.times" 3; }
    printf '%s: --jobs auto %6s s   --jobs 1 %6s s   ffmpeg -P2 %6s s   (wall)\n' "$format" "$(t auto)" "$(t jobs1)" "$(t tool)"
    printf '%s: --jobs auto %6s s   --jobs 1 %6s s   ffmpeg -P2 %6s s   (CPU, user + system)\n' "$format" "$(c auto)" \
        "$(c jobs1)" "$(c tool)"
    target=$([[ $format == MP4 ]] && echo 1.0 || echo 0.9)
    echo "  auto / tool -P2:  $(ratio "$(t auto)" "$(t tool)") (target <= $target)"
    echo "  jobs 1 / auto:    $(ratio "$(t jobs1)" "$(t auto)") (AVI target >= 1.3)"
    echo "  peak memory: --jobs 2 $(($(m jobs2 | cut -d. -f1) / 1024)) MB, one file $(($(m one | cut -d. -f1) / 1024)) MB," \
        "ratio $(ratio "$(m jobs2)" "$(m one)") (target <= 2.2)"
done
