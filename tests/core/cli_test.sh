#!/usr/bin/env bash
# dendrix-cli end to end: outputs, messages and exit codes, and that nothing is written on failure.
# Usage: cli_test.sh DENDRIX_CLI SAMPLE_DNX
set -u
cli=$1
sample=$2
source "$(dirname "${BASH_SOURCE[0]}")/cli_expect.sh"

crlf() { printf '%s\r\n' "$@"; }

expect check-sample 0 13 "" -- "$cli" check "$sample"
expect resave-sample 0 "" "" -- "$cli" resave "$sample" "$work/copy.dnx"
check resave-is-byte-identical 'cmp -s "$sample" "$work/copy.dnx"'

crlf "Dendrix project file" 2000 >"$work/other.dnx"
expect not-a-project 1 "" "This isn't Dendrix Project File" -- "$cli" check "$work/other.dnx"
crlf "Dendrix Project File" 2100 >"$work/newer.dnx"
expect newer-version 1 "" "Please donwload the latest version of Dendrix to open this file." -- "$cli" check "$work/newer.dnx"
expect missing-file 1 "" "Cannot open file $work/none.dnx." -- "$cli" check "$work/none.dnx"
# The error box adds a full stop only after a character that sorts after ".".
crlf "Dendrix Project File" 2000 A $'\t\tB' "/---- * DNXP IMGs * ----/" >"$work/level.dnx"
expect bad-level 1 "" 'Invalid level (2) for item "B"' -- "$cli" check "$work/level.dnx"
crlf "Dendrix Project File" 2000x >"$work/version.dnx"
expect bad-version 1 "" "'2000x' is not a valid integer value." -- "$cli" check "$work/version.dnx"

# Web options: shown, set, saved in place, built into the script and the style sheet.
cp "$sample" "$work/web.dnx"
expect options-default 0 $'remember-folders: no\nhighlight: none' "" -- "$cli" options "$work/web.dnx"
expect options-set 0 "" "" -- "$cli" options "$work/web.dnx" --remember-folders yes --highlight '#ffee00'
expect options-shown 0 $'remember-folders: yes\nhighlight: #FFEE00' "" -- "$cli" options "$work/web.dnx"
mkdir "$work/webout"
expect options-build 0 "" "" -- "$cli" build "$work/web.dnx" --out "$work/webout"
check options-script-line 'grep -q "^REMEMBERFOLDERS=1;" "$work/webout/Ramulet.js"'
check options-style-line 'grep -q "^TD.RamuletCurrent {background-color: #FFEE00}" "$work/webout/Ramuletstyle.css"'
check options-site-map 'grep -q "<nav aria-label=\"Site map\">" "$work/webout/Ramuletmap.html"'
expect options-unset 0 "" "" -- "$cli" options "$work/web.dnx" --remember-folders no --highlight none
check options-unset-is-byte-identical 'cmp -s "$sample" "$work/web.dnx"'
expect options-bad-value 2 "" "Usage: dendrix-cli options PROJECT [--remember-folders yes|no] [--highlight #RRGGBB|none]" -- "$cli" options "$work/web.dnx" --remember-folders maybe

printf 'keep' >"$work/target.dnx"
expect resave-refused-input 1 "" "Please donwload the latest version of Dendrix to open this file." -- "$cli" resave "$work/newer.dnx" "$work/target.dnx"
expect resave-bad-input 1 "" 'Invalid level (2) for item "B"' -- "$cli" resave "$work/level.dnx" "$work/target.dnx"
check target-kept '[[ $(cat "$work/target.dnx") == keep ]]'

crlf "Dendrix Project File" 2000 "/---- * DNXP IMGs * ----/" "/---- * DNXP URLs * ----/" "/---- * DNXP Trgts * ----/" \
    "/---- * DNXP OpenFolders * ----/" "/---- * DNXP Opt * ----/" main_frame Use_TextLinks \
    "#FFFFFF" "#000000" "#0000FF" "#0000FF" "#FF0000" 0 0 0 AUTO_CLOSE_NO "/---- * DNXP Cust IMG * ----/" \
    "/---- *END IMG* ----/" >"$work/empty.dnx"
expect check-empty 0 0 "" -- "$cli" check "$work/empty.dnx"
expect resave-empty 1 "" "No items to save!" -- "$cli" resave "$work/empty.dnx" "$work/new.dnx"
check empty-not-written '[[ ! -e "$work/new.dnx" ]]'
expect resave-missing-folder 1 "" "Cannot create file $work/no/such.dnx." -- "$cli" resave "$sample" "$work/no/such.dnx"
mkdir "$work/folder.dnx"
expect resave-onto-folder 1 "" "Cannot create file $work/folder.dnx." -- "$cli" resave "$sample" "$work/folder.dnx"
check no-temporary-left '[[ $(ls -A "$work" | grep -c tmp) == 0 ]]'

# build: the arguments, the default out folder beside the program, and nothing written on failure.
mkdir "$work/site" "$work/app" "$work/app/out"
cp "$cli" "$work/app/dendrix-cli"
expect build-into-folder 0 "" "" -- "$cli" build "$sample" --out "$work/site"
check build-writes-all-three '[[ $(ls "$work/site" | tr "\n" " ") == "Ramulet.js Ramuletmap.html Ramuletstyle.css " ]]'
check build-script-has-entries 'grep -q "^foldersTree = gFld(" "$work/site/Ramulet.js"'
expect build-default-out 0 "" "" -- "$work/app/dendrix-cli" build "$sample"
check build-default-out-same-bytes 'cmp -s "$work/site/Ramulet.js" "$work/app/out/Ramulet.js" && cmp -s "$work/site/Ramuletstyle.css" "$work/app/out/Ramuletstyle.css"'
for args in "--out" "--to $work/site" "--out $work/site extra"; do
    # shellcheck disable=SC2086
    expect "build-usage $args" 2 "" "Usage: dendrix-cli build PROJECT [--out DIR]" -- "$cli" build "$sample" $args
done
expect build-empty 1 "" "No items to build!" -- "$cli" build "$work/empty.dnx" --out "$work/app"
check build-empty-writes-nothing '[[ ! -e "$work/app/Ramulet.js" ]]'
"$cli" build "$sample" --out "$work/none" >"$work/out" 2>"$work/err"
check build-missing-folder '[[ $? == 1 && ! -s "$work/out" ]] && grep -Eqx "Cannot create file $work/none/Ramulet.js(: [^.]+)?\. The previous Ramulet.js, Ramuletstyle.css and Ramuletmap.html were kept\." "$work/err"'
check build-creates-no-folder '[[ ! -e "$work/none" ]]'
expect build-bad-project 1 "" 'Invalid level (2) for item "B"' -- "$cli" build "$work/level.dnx" --out "$work/app"
check build-bad-project-writes-nothing '[[ ! -e "$work/app/Ramulet.js" ]]'

# Hostile files: each is answered quickly, in bounded memory, with a short error. Unloaded each
# takes well under half a second; the limit leaves room for the suite's browsers running beside.
# hostile NAME STATUS STDOUT STDERR FILE
hostile() {
    local name=$1 status=$2 out=$3 err=$4 file=$5 start elapsed
    start=$(date +%s%N)
    expect "hostile $name" "$status" "$out" "$err" -- bash -c 'ulimit -v 800000; exec timeout 10 "$0" check "$1"' "$cli" "$file"
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    check "hostile $name within 5 s ($elapsed ms)" '(( elapsed < 5000 ))'
}
big() { head -c "$1" /dev/zero | tr '\0' "$2"; }
marker='/---- * DNXP IMGs * ----/'
options=(main_frame Use_TextLinks "#FFFFFF" "#000000" "#0000FF" "#0000FF" "#FF0000" 0 0 0 AUTO_CLOSE_NO)
sixty() { big 60 "$1"; }
{ crlf "Dendrix Project File" 2000 Root; printf '\t\t'; big 10000000 x; crlf "" "$marker"; } >"$work/h-tree.dnx"
hostile huge-tree-line 1 "" "Invalid level (2) for item \"$(sixty x)...\"" "$work/h-tree.dnx"
{ crlf "Dendrix Project File"; big 10000000 9; crlf ""; } >"$work/h-version.dnx"
hostile huge-version-line 1 "" "'$(sixty 9)...' is not a valid integer value." "$work/h-version.dnx"
{ crlf "Dendrix Project File" 2000 Root "$marker"; big 10000000 7; crlf ""; } >"$work/h-kind.dnx"
hostile huge-kind-line 1 "" "'$(sixty 7)...' is not a valid integer value." "$work/h-kind.dnx"
{ crlf "Dendrix Project File" 2000 Root "$marker" 0 "/---- * DNXP URLs * ----/"; big 10000000 u; crlf "" \
    "/---- * DNXP Trgts * ----/" 0 "/---- * DNXP OpenFolders * ----/" 0 "/---- * DNXP Opt * ----/" "${options[@]}" \
    "/---- * DNXP Cust IMG * ----/" "" "/---- *END IMG* ----/"; } >"$work/h-link.dnx"
hostile huge-link-line-is-a-link 0 1 "" "$work/h-link.dnx"
{ crlf "Dendrix Project File" 2000 Root "$marker" 0 "/---- * DNXP URLs * ----/" "" "/---- * DNXP Trgts * ----/" 0 \
    "/---- * DNXP OpenFolders * ----/" 0 "/---- * DNXP Opt * ----/" "${options[@]:0:7}"; big 10000000 5; crlf ""; } \
    >"$work/h-option.dnx"
hostile huge-option-line 1 "" "'$(sixty 5)...' is not a valid integer value." "$work/h-option.dnx"
{ crlf "Dendrix Project File" 2000; big 20000000 $'\r'; } >"$work/h-cr.dnx"
hostile cr-flood-without-marker 1 "" "Incomplete project file: the line \"$marker\" that ends the tree is missing." "$work/h-cr.dnx"
{ crlf "Dendrix Project File" 2000; big 20000000 $'\n'; } >"$work/h-lf.dnx"
hostile lf-flood-without-marker 1 "" "Incomplete project file: the line \"$marker\" that ends the tree is missing." "$work/h-lf.dnx"
{ crlf "Dendrix Project File" 2000; big 5000000 $'\n'; crlf "$marker"; } >"$work/h-many.dnx"
hostile more-items-than-the-editor-shows 1 "" "The project has more than 4194304 items, more than the editor can show." "$work/h-many.dnx"
mkfifo "$work/h-fifo.dnx"
hostile fifo 1 "" "Cannot open file $work/h-fifo.dnx." "$work/h-fifo.dnx"
ln -s /dev/zero "$work/h-zero.dnx"
hostile dev-zero 1 "" "Cannot open file $work/h-zero.dnx." "$work/h-zero.dnx"
mkdir "$work/h-folder.dnx"
hostile folder 1 "" "Cannot open file $work/h-folder.dnx." "$work/h-folder.dnx"
rm -rf "$work"/h-*.dnx

"$cli" --help >"$work/out" 2>&1
check help '[[ $? == 0 ]] && grep -q "dendrix-cli check FILE" "$work/out" && grep -q "dendrix-cli resave IN OUT" "$work/out"'
expect no-command 2 "" "$("$cli" --help)" -- "$cli"
check unknown-command '"$cli" frobnicate >/dev/null 2>&1; [[ $? == 2 ]]'
check wrong-arguments '"$cli" check >/dev/null 2>&1; [[ $? == 2 ]]'

summary
