#!/usr/bin/env bash
# The installed program: "cmake --install" into a prefix whose path has blanks; the desktop
# entry, the AppStream metadata and the manual pages checked with Debian's own tools; the Debian
# package built from the same tree by CPack, its relations read back with dpkg-deb; then the
# program started offscreen from that prefix made read-only, its settings saved in the user's
# configuration folder.
#   install_test.sh BUILD_DIR SETTINGS_PROBE
set -euo pipefail
build=$1
probe=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tikton-install.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"' EXIT
prefix="$work/prefix with blanks"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
id=org.tikton.Tikton
for f in bin/tikton bin/tikton-render share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/man/man1/tikton.1.gz \
    share/man/man1/tikton-render.1.gz share/doc/tikton/copyright share/tikton/words-ru.txt \
    share/tikton/words-en.txt share/tikton/abbreviations.txt; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    if [ ! -f "$icon" ]; then
        fail "no ${size}x${size} icon"
    elif ! file "$icon" | grep -q "PNG image data, $size x $size"; then
        fail "the ${size}x${size} icon is $(file -b "$icon")"
    fi
done

# The installed programs find the drills' lists in the share folder beside their own.
words=$("$prefix/bin/tikton-render" groups --mode words --groups 3 --seed 1 --quiet \
    -o "$work/words.wav" 2>&1) || fail "tikton-render found no word list: $words"
[ "$(wc -w <<<"$words")" -eq 3 ] || fail "words drawn: '$words'"

# Validators: silent and successful.
out=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
grep -q '^Name\[ru\]=' "$prefix/share/applications/$id.desktop" || fail "no Russian name"
grep -q '^Keywords\[ru\]=.*Морзе;.*телеграф;' "$prefix/share/applications/$id.desktop" ||
    fail "no Russian keywords"
out=$(appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" 2>&1) ||
    fail "appstreamcli: $out"
echo "$out" | grep -qE '^(E|W|I):' && fail "appstreamcli says: $out"

# The manual pages render without warnings, and every option of the render tool's usage is in
# its page.
for page in tikton tikton-render; do
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l \
        "$prefix/share/man/man1/$page.1.gz" 2>"$work/man.err") || fail "man -l $page failed"
    [ -s "$work/man.err" ] && fail "man -l $page warns: $(cat "$work/man.err")"
    for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS"; do
        grep -q "^$section" <<<"$rendered" || fail "$page(1) has no $section"
    done
    if [ "$page" = tikton-render ]; then
        usage=$("$prefix/bin/tikton-render" --help)
        for option in $(grep -oE -- '(^| |\[)-{1,2}[a-z][a-z-]*' <<<"$usage" | tr -d ' [' | sort -u); do
            grep -qF -- "$option" <<<"$rendered" || fail "tikton-render(1) lacks $option"
        done
        for command in $(grep -oE 'tikton-render [a-z]+' <<<"$usage" | awk '{print $2}' | sort -u); do
            grep -qE "^   $command\$" <<<"$rendered" || fail "tikton-render(1) lacks the command $command"
        done
    else
        grep -q 'Morse.ini' <<<"$rendered" || fail "tikton(1) does not name Morse.ini"
        grep -q 'record.sqlite' <<<"$rendered" || fail "tikton(1) does not name record.sqlite"
    fi
done

# The package, built into the work folder: besides the libraries the binaries link, it depends
# on what they load at run time and recommends what they use when present.
if cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
    deb=$(find "$work/package" -maxdepth 1 -name 'tikton_*.deb' | head -n 1)
    if [ -z "$deb" ]; then
        fail "cpack made no package: $(cat "$work/cpack.log")"
    else
        # The package names a field lists, alternatives included, one a line.
        names() { dpkg-deb -f "$deb" "$1" | tr ',|' '\n' | sed -E 's/^ *([^ (]+).*/\1/; /^ *$/d'; }
        for relation in "Depends fonts-dejavu-core" "Depends libqt6sql6-sqlite" \
            "Depends libsndfile1" "Depends libmp3lame0" "Depends espeak-ng-data" \
            "Recommends pulseaudio" "Recommends pipewire-pulse" \
            "Recommends qt6-translations-l10n"; do
            read -r field package <<<"$relation"
            names "$field" | grep -qxF "$package" ||
                fail "$field of $(basename "$deb") lacks $package: $(dpkg-deb -f "$deb" "$field")"
        done
    fi
else
    fail "cpack failed: $(cat "$work/cpack.log")"
fi

# Read-only prefix: an old settings file beside the installed program, the probe beside it, and
# a user of their own with an empty home.
cp "$probe" "$prefix/bin/settings_probe"
printf '[Config]\r\nLong=45\r\nfreg=800\r\n' >"$prefix/bin/Morse.ini"
home="$work/home"
mkdir -p "$home"
run_as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$home"
    chmod -R go-w "$prefix"
    chmod 755 "$work"
    run_as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    chmod -R a-w "$prefix"
fi
before=$(cd "$prefix" && find . -printf '%p %s %T@\n' | sort)
# A clean environment but for the sanitizers' options of a sanitized build; started directly
# (no subshell in between), so that $! is the timeout that carries a kill on to the program.
in_user_session=(timeout 60 "${run_as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}"
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$home/runtime" PULSE_SERVER=unix:/nonexistent)
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$home/runtime"

# The installed program starts from there and keeps running.
"${in_user_session[@]}" "$prefix/bin/tikton" >"$work/tikton.out" 2>&1 &
pid=$!
sleep 2
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
else
    wait "$pid" || true
    fail "the installed tikton ended by itself: $(cat "$work/tikton.out")"
fi

# The settings: the old file is read, the save lands in the user's folder.
if out=$("${in_user_session[@]}" "$prefix/bin/settings_probe" 2>/dev/null); then
    grep -q 'loaded freg=800' <<<"$out" || fail "the old settings file was not read: $out"
    user_ini="$home/.config/tikton/Morse.ini"
    grep -qx "saved to $user_ini" <<<"$out" || fail "saved elsewhere: $out"
    expected=$(printf '[Config]\r\nLong=45\r\nfreg=800\r\ntime_znak=4\r\ntime_slow=4\r\ntire/tck=4\r\ngroup=4\r\nzn_group=7\r\n')
    [ "$(cat "$user_ini" 2>/dev/null)" = "$expected" ] ||
        fail "the user's Morse.ini holds: $(cat -A "$user_ini" 2>&1)"
else
    fail "the settings could not be saved: $out"
fi
after=$(cd "$prefix" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the read-only prefix changed: $(diff <(echo "$before") <(echo "$after"))"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "installed into '$prefix' and checked"
