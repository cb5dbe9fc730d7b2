#!/usr/bin/env bash
# The Debian package end to end: packs the already-built programs with cpack, checks the package
# with lintian and its metadata with the desktop's own validators, unpacks it into a temporary
# root and runs the installed dendrix-cli and dendrix there with a private HOME.
# Usage: install_test.sh BUILD_DIR
set -u
build=$1
work=$(mktemp -d)
editor_pid=
cleanup() {
    [[ -n $editor_pid ]] && kill "$editor_pid" 2>/dev/null
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
passed=0
failed=0

check() {
    if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL $1"; fi
}
# Stops the test here: what follows needs this step.
require() {
    if ! eval "$2"; then
        echo "FAIL $1 (stopping)"
        exit 1
    fi
}

id=io.github.corvane.Dendrix
type=application/x-dendrix-project

# --- The package -----------------------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1
require cpack-succeeds '[[ $? == 0 ]] || { cat "$work/cpack.log"; false; }'
debs=("$work"/cpack/dendrix_*_"$(dpkg --print-architecture)".deb)
require one-package '[[ ${#debs[@]} == 1 && -f ${debs[0]} ]]'
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
check file-name '[[ $(basename "$deb") == "dendrix_${version}_$(dpkg --print-architecture).deb" ]]'
check section '[[ $(dpkg-deb -f "$deb" Section) == web ]]'
depends=$(dpkg-deb -f "$deb" Depends)
check depends-computed-from-binaries '[[ $depends == *libc6* && $depends == *libqt6widgets6* && $depends == *libstdc++6* ]]'
check description '[[ $(dpkg-deb -f "$deb" Description | wc -l) -gt 3 ]]'
check no-maintainer-scripts '[[ -z $(dpkg-deb -I "$deb" | grep -E "^ +[0-9]+ bytes, +[0-9]+ lines +\*? *(pre|post)(inst|rm)") ]]'

# lintian: no error; every warning is one the README explains.
lintian --tag-display-limit 0 --display-level '>=warning' "$deb" >"$work/lintian.log" 2>&1
lintian_status=$?
sed -n 's/^E: dendrix[^:]*: //p' "$work/lintian.log" >"$work/lintian.errors"
check lintian-no-errors '[[ ! -s $work/lintian.errors ]] || { cat "$work/lintian.errors"; false; }'
check lintian-ran '[[ $lintian_status == 0 || $lintian_status == 2 ]] || { cat "$work/lintian.log"; false; }'
allowed_warnings=()
unexplained=$(sed -n 's/^W: dendrix[^:]*: \([^ ]*\).*/\1/p' "$work/lintian.log" | sort -u |
    grep -vxF -f <(printf '%s\n' "${allowed_warnings[@]}" "") || true)
check lintian-warnings-explained '[[ -z $unexplained ]] || { grep "^W:" "$work/lintian.log"; false; }'

# --- The installed tree ----------------------------------------------------------------------
root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
for f in usr/bin/dendrix usr/bin/dendrix-cli usr/share/dendrix/out/index.html usr/share/dendrix/out/ftv2node.gif \
    usr/share/dendrix/Projects/Sample.dnx usr/share/dendrix/Help/index.htm usr/share/dendrix/Lang/Deutsch/Lang.ini \
    "usr/share/applications/$id.desktop" "usr/share/mime/packages/$id.xml" "usr/share/metainfo/$id.metainfo.xml" \
    "usr/share/icons/hicolor/scalable/apps/$id.svg" "usr/share/icons/hicolor/48x48/apps/$id.png" \
    usr/share/man/man1/dendrix.1.gz usr/share/man/man1/dendrix-cli.1.gz \
    usr/share/doc/dendrix/copyright usr/share/doc/dendrix/changelog.gz; do
    check "installed-$f" "[[ -f \$root/$f ]]"
done
check no-build-paths '! grep -rqF "$build" "$share" "$root/usr/share/dendrix"'

check desktop-file-validate 'desktop-file-validate "$share/applications/$id.desktop" >"$work/dfv" 2>&1 && [[ ! -s $work/dfv ]] || { cat "$work/dfv"; false; }'
check appstream-validate 'appstreamcli validate --no-net --explain "$share/metainfo/$id.metainfo.xml" >"$work/asv" 2>&1 || { cat "$work/asv"; false; }'
# Each page renders without a warning and names the installed data folder or the default out
# folder.
for page in "dendrix:/usr/share/dendrix/Lang/Deutsch/Lang.ini" "dendrix-cli:~/.local/share/dendrix/out"; do
    check "man-${page%%:*}" 'MANWIDTH=80 man --warnings -l "$share/man/man1/${page%%:*}.1.gz" >"$work/man.out" 2>"$work/man.err" &&
        [[ ! -s $work/man.err ]] && grep -q "^NAME" "$work/man.out" && grep -qF "${page#*:}" "$work/man.out" ||
        { cat "$work/man.err"; false; }'
done

# What dpkg's triggers do on a real installation: the MIME and desktop databases.
update-mime-database "$share/mime" >/dev/null 2>&1
update-desktop-database "$share/applications"

# A user with a private HOME on a desktop that reads the unpacked tree.
home=$work/home
mkdir -p "$home"
export HOME=$home XDG_DATA_DIRS=$share XDG_CONFIG_DIRS=$work/etc QT_QPA_PLATFORM=offscreen
export PATH=$root/usr/bin:$PATH XDG_CURRENT_DESKTOP=X-Generic
unset XDG_DATA_HOME XDG_CONFIG_HOME DENDRIX_REGISTRY DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
mine=$home/.local/share/dendrix
printf 'Dendrix Project File\r\n' >"$work/site.dnx"
check desktop-knows-dnx '[[ $(xdg-mime query filetype "$work/site.dnx") == "$type" ]]'
check package-entry-is-default '[[ $(xdg-mime query default "$type") == "$id.desktop" ]]'

# The installed tree is read-only from here on; its snapshot shows it is never written.
snapshot() { (cd "$root" && find . -printf '%p %y %m %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
chmod -R a-w "$root"
snapshot >"$work/tree.before"

# Waits up to 60 s for a condition; fails the step when it never holds.
wait_for() {
    local i
    for ((i = 0; i < 600; i++)); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}
start_editor() {
    "$root/usr/bin/dendrix" >"$work/editor.log" 2>&1 &
    editor_pid=$!
}
stop_editor() {
    kill "$editor_pid" 2>/dev/null
    wait "$editor_pid" 2>/dev/null
    editor_pid=
}

# First start: the per-user folder appears with the template's out/ and Projects/.
start_editor
check editor-first-start-creates-folder 'wait_for "[[ -f \$mine/.template-hashes ]]"'
stop_editor
check copied-index 'cmp -s "$mine/out/index.html" "$root/usr/share/dendrix/out/index.html"'
check copied-sample 'cmp -s "$mine/Projects/Sample.dnx" "$root/usr/share/dendrix/Projects/Sample.dnx"'
check copies-writable '[[ -w $mine/out/index.html && -w $mine/out ]]'
snapshot >"$work/tree.after"
check first-start-never-writes-the-tree 'cmp -s "$work/tree.before" "$work/tree.after" || { diff "$work/tree.before" "$work/tree.after" | head; false; }'

# Build without --out writes into the per-user out folder.
check cli-build '"$root/usr/bin/dendrix-cli" build "$mine/Projects/Sample.dnx" 2>"$work/cli.err" || { cat "$work/cli.err"; false; }'
check built-script '[[ -s $mine/out/Ramulet.js && -s $mine/out/Ramuletstyle.css ]]'
cp "$mine/out/Ramulet.js" "$work/Ramulet.js"

# The user changes the page; then a newer version's template changes the page and another file.
printf '<html>my own page</html>\n' >"$mine/out/index.html"
chmod -R u+w "$root/usr/share/dendrix/out"
printf '<html>page of a newer version</html>\n' >"$root/usr/share/dendrix/out/index.html"
printf '<html>welcome of a newer version</html>\n' >"$root/usr/share/dendrix/out/welcome.html"
chmod -R a-w "$root"
snapshot >"$work/tree.before"
manifest=$(cat "$mine/.template-hashes")

# Second start: the untouched file is refreshed, the user's page and the build's output stay.
start_editor
check editor-second-start-refreshes 'wait_for "[[ \$(cat \$mine/.template-hashes) != \"\$manifest\" ]]"'
stop_editor
check refreshed-welcome 'cmp -s "$mine/out/welcome.html" "$root/usr/share/dendrix/out/welcome.html"'
check kept-users-index '[[ $(cat "$mine/out/index.html") == "<html>my own page</html>" ]]'
check kept-build-output 'cmp -s "$mine/out/Ramulet.js" "$work/Ramulet.js"'

snapshot >"$work/tree.after"
check installed-tree-never-written 'cmp -s "$work/tree.before" "$work/tree.after" || { diff "$work/tree.before" "$work/tree.after" | head; false; }'

echo "install test: $passed passed, $failed failed"
[[ $failed == 0 ]]
