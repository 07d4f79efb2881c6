# Shared by the checks of scripts/check-install: sourced with the build
# folder as $1 (default build/dev). Goes to the top of the checkout, makes a
# temporary folder $tmp (removed on exit, after the check's own cleanup
# function on_exit, when it defines one) and gives pass, fail and finish.
cd "$(dirname "$0")/../.."
build=${1:-build/dev}
app_id=org.routemill.Routemill
check=$(basename "$0")

tmp=$(mktemp -d)
cleanup() {
    if command -v on_exit >/dev/null 2>&1; then
        on_exit || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

failures=0
fail() {
    echo "check-install: $check: FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() {
    echo "check-install: $check: ok: $*"
}
# Ends the check: exit 1 when a check failed.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "check-install: $check: $failures check(s) failed" >&2
        exit 1
    fi
    echo "check-install: $check: all passed"
}

# The project's version, from the build's cache.
project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt"
}

# Runs a command with the desktop variables removed and the user's own
# settings out of the way: the generic path that xdg-open takes where no
# desktop is named.
no_desktop() {
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
        -u MATE_DESKTOP_SESSION_ID -u LXQT_SESSION_CONFIG -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY \
        XDG_CONFIG_HOME="$tmp/config-home" XDG_CONFIG_DIRS="$tmp/config-dirs" "$@"
}

# Each sample plan, and plans found by content only (without their
# extension, an FSX plan after a UTF-8 byte-order mark, FSX plans saved as
# UTF-16, little- and big-endian, with their byte-order mark, with and
# without the extension; the planners' Little Navmap and Garmin plans, the
# latter in UTF-8, with a mark and in UTF-16 LE; an OFP stays plain XML), is typed by GLib (gio, as GNOME and XFCE do) and by
# xdg-mime and mimetype, and each type's default application is Routemill.
# $1: what is checked (prefix or package); run with XDG_DATA_DIRS naming it
# and XDG_DATA_HOME=$tmp/data-home.
check_types() {
    cp samples/EGLL-LFPG.pln "$tmp/fs9-no-extension"
    { printf '\357\273\277'; cat samples/KSEA-KPDX-fsx.pln; } >"$tmp/fsx-bom.pln"
    { printf '\377\376'; iconv -f UTF-8 -t UTF-16LE samples/KSEA-KPDX-fsx.pln; } >"$tmp/fsx-utf16le.pln"
    { printf '\376\377'; iconv -f UTF-8 -t UTF-16BE samples/KSEA-KPDX-fsx.pln; } >"$tmp/fsx-utf16be.pln"
    cp "$tmp/fsx-utf16le.pln" "$tmp/fsx-utf16le-no-extension"
    cp "$tmp/fsx-utf16be.pln" "$tmp/fsx-utf16be-no-extension"
    cp tests/data/garmin_KSEA-KPDX.fpl "$tmp/garmin-no-extension"
    cp tests/data/lnm_KSEA-KPDX.lnmpln "$tmp/lnm-no-extension"
    while IFS='|' read -r file want; do
        for tool in gio mimetype xdg-mime; do
            case $tool in
                gio) got=$(gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p') ;;
                mimetype) got=$(no_desktop mimetype -b "$file") ;;
                xdg-mime) got=$(no_desktop xdg-mime query filetype "$file") ;;
            esac
            if [ "$got" = "$want" ]; then
                pass "$1: $tool: $(basename "$file") is $got"
            else
                fail "$1: $tool: $(basename "$file") is '$got', expected $want"
            fi
        done
    done <<TYPES
samples/EGLL-LFPG.pln|application/x-fs9-flight-plan
samples/KSEA-KPDX-fsx.pln|application/x-fsx-flight-plan
samples/KSEA-KPDX.fms|application/x-xplane-flight-plan
$tmp/fs9-no-extension|application/x-fs9-flight-plan
$tmp/fsx-bom.pln|application/x-fsx-flight-plan
$tmp/fsx-utf16le.pln|application/x-fsx-flight-plan
$tmp/fsx-utf16be.pln|application/x-fsx-flight-plan
$tmp/fsx-utf16le-no-extension|application/x-fsx-flight-plan
$tmp/fsx-utf16be-no-extension|application/x-fsx-flight-plan
tests/data/lnm_KSEA-KPDX.lnmpln|application/x-littlenavmap-flight-plan
$tmp/lnm-no-extension|application/x-littlenavmap-flight-plan
tests/data/garmin_KSEA-KPDX.fpl|application/x-garmin-flight-plan
tests/data/garmin_KSEA-KPDX_utf8_bom.fpl|application/x-garmin-flight-plan
tests/data/garmin_KSEA-KPDX_utf16le_bom.fpl|application/x-garmin-flight-plan
$tmp/garmin-no-extension|application/x-garmin-flight-plan
tests/data/ofp_KSEA-KPDX.xml|application/xml
TYPES
    for type in application/x-fs9-flight-plan application/x-fsx-flight-plan application/x-xplane-flight-plan \
        application/x-littlenavmap-flight-plan application/x-garmin-flight-plan; do
        got=$(no_desktop xdg-mime query default "$type")
        [ "$got" = "$app_id.desktop" ] && pass "$1: xdg-mime: $type opens with $got" \
            || fail "$1: xdg-mime: $type opens with '$got', expected $app_id.desktop"
    done
}
