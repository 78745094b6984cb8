#!/usr/bin/env bash
# Builds the Debian package from this build tree, holds its files against the
# Linux layout, unpacks it into a scratch root and runs the unpacked
# corvane-cli there: with the working folder, HOME and every scratch file
# outside the build tree, and strace watching that it opens nothing of the
# build or source tree. Exit 77 (skipped, reason on standard output) where a
# tool is missing.
#
# package_test.sh BUILD_DIR SOURCE_DIR VERSION [SANITIZERS]
set -euo pipefail
build=$1 source=$2 version=$3 sanitizers=${4:-}

if [ -n "$sanitizers" ]; then
    # LeakSanitizer stops with a fatal error under ptrace, and a package is
    # made from a release build anyway.
    echo "skipped: a build with sanitizers ($sanitizers) is not packaged, and its programs cannot run under strace"
    exit 77
fi

for tool in dpkg-deb dpkg cpack dpkg-shlibdeps strace ffmpeg readelf; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is missing (scripts/deps installs it)"
        exit 77
    fi
done

work=$(mktemp -d /tmp/corvane-package-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# ---- the package ---------------------------------------------------------------
started=$SECONDS
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not build the package"; }
echo "package built in $((SECONDS - started)) s"
deb=$work/out/corvane_${version}_amd64.deb
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work/out")"

for pair in "Package=corvane" "Version=$version" "Architecture=amd64" "Section=video"; do
    name=${pair%%=*} want=${pair#*=}
    got=$(dpkg-deb -f "$deb" "$name")
    [ "$got" = "$want" ] || fail "control field $name is '$got', not '$want'"
done
# The libraries come from dpkg-shlibdeps; a package without them would
# install and then not start.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libavcodec59 libavformat59 libavfilter8 libswscale6 \
    libsdl2-2.0-0 fonts-liberation2; do
    [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] || fail "Depends lacks $needed: $depends"
done

# ---- its files against the layout ------------------------------------------------
expected=$work/expected
{
    cat <<'LAYOUT'
/usr/bin/corvane
/usr/bin/corvane-cli
/usr/share/applications/corvane.desktop
/usr/share/bash-completion/completions/corvane-cli
/usr/share/corvane/Complete.wav
/usr/share/corvane/help/index.html
/usr/share/corvane/oldfilm.dat
/usr/share/doc/corvane/changelog.gz
/usr/share/doc/corvane/copyright
/usr/share/icons/hicolor/256x256/apps/corvane.png
/usr/share/icons/hicolor/48x48/apps/corvane.png
/usr/share/icons/hicolor/scalable/apps/corvane.svg
/usr/share/man/man1/corvane-cli.1.gz
/usr/share/man/man1/corvane.1.gz
/usr/share/metainfo/example.corvane.Corvane.metainfo.xml
LAYOUT
    # Every stock picture the build drew, and nothing else of the data folder.
    (cd "$build/share/corvane/Example" && find . -type f ! -name .stamp | sed 's|^\.|/usr/share/corvane/Example|')
} | LC_ALL=C sort >"$expected"
dpkg-deb --fsys-tarfile "$deb" | tar -tv >"$work/listing"
# The files, not the folders ("./usr/bin/" ends with its slash).
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | LC_ALL=C sort >"$work/actual"
diff -u "$expected" "$work/actual" >"$work/layout.diff" || { cat "$work/layout.diff"; fail "the package's files differ from the layout (- expected, + packaged)"; }
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/listing" || fail "files not owned by root"
awk '$1 ~ /^-/ && $1 !~ /^-r[w-]-r--r--$/ && $1 !~ /^-rwxr-xr-x$/ { print; bad = 1 } END { exit bad }' "$work/listing" ||
    fail "files with other permissions than 0644 or 0755"

# ---- unpacked into a scratch root -------------------------------------------------
root=$work/root
dpkg -x "$deb" "$root"
bin=$root/usr/bin
for program in corvane corvane-cli; do
    [ -x "$bin/$program" ] || fail "$program is not executable"
    if readelf -d "$bin/$program" | grep -E 'RPATH|RUNPATH'; then fail "$program carries a library path"; fi
done
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
for px in 48 256; do
    got=$(png_size "$root/usr/share/icons/hicolor/${px}x${px}/apps/corvane.png")
    [ "$got" = "${px}x${px}" ] || fail "the ${px} px icon is $got"
done

mkdir -p "$work/home" "$work/run"
cd "$work/run"
ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=10:duration=1 -f lavfi -i sine=duration=1 \
    -c:v mpeg4 -c:a aac -shortest clip.mp4
ffmpeg -v error -f lavfi -i color=c=gray:size=64x48 -frames:v 1 frame.png
echo '{"version": 1, "layers": [], "effects": {"OldFilm": 2}}' >old-film.json

strace_bin=$(command -v strace)
# Runs the unpacked corvane-cli with a bare environment (no XDG_RUNTIME_DIR,
# no CORVANE_* variables), its file accesses logged to trace-NAME.
run_installed() {
    local name=$1
    shift
    env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 \
        "$strace_bin" -f -qq -e trace=%file -o "$work/trace-$name" "$bin/corvane-cli" "$@" \
        >"$work/out-$name" 2>"$work/err-$name" || fail "corvane-cli $* exited with $?: $(cat "$work/err-$name")"
    [ ! -s "$work/err-$name" ] || fail "corvane-cli $* wrote to standard error: $(cat "$work/err-$name")"
}

run_installed version --version
[ "$(head -n1 "$work/out-version")" = "corvane-cli $version" ] || fail "--version said: $(cat "$work/out-version")"

run_installed probe probe clip.mp4
grep -q '^clip.mp4: mpeg4 160x120, 10 fps, .*; aac, 1 ch, .*; 00:00:01; ' "$work/out-probe" ||
    fail "probe said: $(cat "$work/out-probe")"

# Old Film reads its clip from the data folder beside the unpacked bin/.
run_installed render render --design old-film.json --time 0.5 frame.png out.png
[ -s out.png ] || fail "render wrote no picture"
grep -q "\"$root/usr/share/corvane/oldfilm.dat\".* = [0-9]" "$work/trace-render" ||
    fail "render did not open the unpacked oldfilm.dat"

for trace in "$work"/trace-*; do
    for tree in "$build" "$source"; do
        if grep -F "\"$tree" "$trace" | head -n3 | grep .; then fail "$(basename "$trace") touched $tree"; fi
    done
done
echo "the unpacked corvane-cli ran from $root without the build tree"
