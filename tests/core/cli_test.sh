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
expect missing-file 1 "" "Cannot open file $work/none.dnx: No such file or directory." -- "$cli" check "$work/none.dnx"
# The error box adds a full stop only after a character that sorts after ".".
crlf "Dendrix Project File" 2000 A $'\t\tB' "/---- * DNXP IMGs * ----/" >"$work/level.dnx"
expect bad-level 1 "" 'Invalid level (2) for item "B"' -- "$cli" check "$work/level.dnx"
crlf "Dendrix Project File" 2000x >"$work/version.dnx"
expect bad-version 1 "" "'2000x' is not a valid integer value." -- "$cli" check "$work/version.dnx"

# A cut project is refused with the line where it ends; the whole one reads.
head -c 690 "$sample" >"$work/cut.dnx"  # inside "Use_TextLinks"
expect cut-project 1 "" "Incomplete project file: its last line, 74, has no line end." -- "$cli" check "$work/cut.dnx"
head -c 700 "$sample" >"$work/cut.dnx"  # after it
expect cut-at-line-end 1 "" "Incomplete project file: it ends at line 74, without the line \"/---- * DNXP Cust IMG * ----/\" that ends the options." -- "$cli" check "$work/cut.dnx"
head -c -1 "$sample" >"$work/cut.dnx"
expect cut-before-last-lf 0 13 "" -- "$cli" check "$work/cut.dnx"

# Web options: shown, set, saved in place, built into the script and the style sheet.
cp "$sample" "$work/web.dnx"
expect options-default 0 $'remember-folders: no\nhighlight: none\ntheme: classic\noutput: none' "" -- "$cli" options "$work/web.dnx"
expect options-set 0 "" "" -- "$cli" options "$work/web.dnx" --remember-folders yes --highlight '#ffee00'
expect options-shown 0 $'remember-folders: yes\nhighlight: #FFEE00\ntheme: classic\noutput: none' "" -- "$cli" options "$work/web.dnx"
check options-written-as-keys 'tail -n 4 "$work/web.dnx" | cmp -s - <(printf "%s\r\n" "/---- * DNXP Web * ----/" remember-folders=yes highlight=#FFEE00 "/---- *END WEB* ----/")' 
mkdir "$work/webout"
expect options-build 0 "" "" -- "$cli" build "$work/web.dnx" --out "$work/webout"
check options-script-line 'grep -q "^REMEMBERFOLDERS=1;" "$work/webout/Ramulet.js"'
check options-style-line 'grep -q "^TD.RamuletCurrent {background-color: #FFEE00}" "$work/webout/Ramuletstyle.css"'
check options-site-map 'grep -q "<nav aria-label=\"Site map\">" "$work/webout/Ramuletmap.html"'
expect options-theme-output 0 "" "" -- "$cli" options "$work/web.dnx" --theme modern --output 'public menu'
expect options-theme-output-shown 0 $'remember-folders: yes\nhighlight: #FFEE00\ntheme: modern\noutput: public menu' "" -- "$cli" options "$work/web.dnx"
# A line of a newer version is kept byte for byte, and replaced when its key is set here.
sed -i 's|^/---- \*END WEB\* ----/\r$|future=x\r\ntheme=dark\r\n&|' "$work/web.dnx"
expect options-kept-lines 0 "" "" -- "$cli" options "$work/web.dnx" --highlight none
check options-kept-lines-written 'grep -c -e "^future=x.$" -e "^theme=dark.$" "$work/web.dnx" | grep -qx 2'
expect options-set-replaces-kept 0 "" "" -- "$cli" options "$work/web.dnx" --theme classic --output none
check options-kept-line-replaced '! grep -q "^theme=" "$work/web.dnx" && grep -q "^future=x.$" "$work/web.dnx"'
sed -i '/^future=x\r$/d' "$work/web.dnx"
expect options-unset 0 "" "" -- "$cli" options "$work/web.dnx" --remember-folders no
check options-unset-is-byte-identical 'cmp -s "$sample" "$work/web.dnx"'
usage="Usage: dendrix-cli options PROJECT [--remember-folders yes|no] [--highlight #RRGGBB|none] [--theme modern|classic] [--output DIR|none]"
for args in "--remember-folders maybe" "--theme dark" "--output" "--output ''"; do
    eval "set -- $args"
    expect "options-bad-value $args" 2 "" "$usage" -- "$cli" options "$work/web.dnx" "$@"
done
check options-bad-value-wrote-nothing 'cmp -s "$sample" "$work/web.dnx"'

# Two edits of one project at once: both changes are kept, or one is refused with a message;
# never is one lost while both report success. A line each from one FIFO starts both at once.
lost=0
for round in $(seq 1 20); do
    cp "$sample" "$work/race.dnx"
    rm -f "$work/go" && mkfifo "$work/go"
    exec 3<>"$work/go"  # held open for writing: neither edit's open of the FIFO waits
    (read -r _ <"$work/go"; exec "$cli" options "$work/race.dnx" --theme modern) >"$work/race1" 2>&1 &
    first=$!
    (read -r _ <"$work/go"; exec "$cli" options "$work/race.dnx" --output site) >"$work/race2" 2>&1 &
    second=$!
    printf 'go\ngo\n' >&3
    exec 3>&-
    wait $first; s1=$?
    wait $second; s2=$?
    shown=$("$cli" options "$work/race.dnx")
    theme=0; output=0
    [[ $shown == *"theme: modern"* ]] && theme=1
    [[ $shown == *"output: site"* ]] && output=1
    changed="was changed by another program after it was read; it was not saved."
    kept=0
    if ((s1 == 0 && s2 == 0)); then
        ((theme && output)) && kept=1
    elif ((s1 == 1 && s2 == 0)); then
        ((!theme && output)) && grep -q "$changed" "$work/race1" && kept=1
    elif ((s1 == 0 && s2 == 1)); then
        ((theme && !output)) && grep -q "$changed" "$work/race2" && kept=1
    fi
    if ((!kept)); then
        lost=$((lost + 1))
        echo "round $round: exit $s1 $s2, theme $theme, output $output: $(cat "$work/race1" "$work/race2")"
    fi
done
check "concurrent-options-lose-nothing ($lost of 20 lost a change)" '((lost == 0))'

# Saved onto its input, resave also takes the writers' lock and checks the file.
cp "$sample" "$work/self.dnx"
expect resave-onto-input 0 "" "" -- "$cli" resave "$work/self.dnx" "$work/self.dnx"
check resave-onto-input-same-bytes 'cmp -s "$sample" "$work/self.dnx"' 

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
expect resave-missing-folder 1 "" "Cannot create file $work/no/such.dnx: No such file or directory." -- "$cli" resave "$sample" "$work/no/such.dnx"
mkdir "$work/folder.dnx"
expect resave-onto-folder 1 "" "Cannot create file $work/folder.dnx: Is a directory." -- "$cli" resave "$sample" "$work/folder.dnx"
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
expect build-missing-folder 1 "" "Cannot create file $work/none/Ramulet.js: No such file or directory. The previous Ramulet.js, Ramuletstyle.css and Ramuletmap.html were kept." -- "$cli" build "$sample" --out "$work/none"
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
hostile cr-flood-without-marker 1 "" "Incomplete project file: it ends at line 20000002, without the line \"$marker\" that ends the tree." "$work/h-cr.dnx"
{ crlf "Dendrix Project File" 2000; big 20000000 $'\n'; } >"$work/h-lf.dnx"
hostile lf-flood-without-marker 1 "" "Incomplete project file: it ends at line 20000002, without the line \"$marker\" that ends the tree." "$work/h-lf.dnx"
{ crlf "Dendrix Project File" 2000; big 5000000 $'\n'; crlf "$marker"; } >"$work/h-many.dnx"
hostile more-items-than-the-editor-shows 1 "" "The project has more than 4194304 items, more than the editor can show." "$work/h-many.dnx"
mkfifo "$work/h-fifo.dnx"
hostile fifo 1 "" "Cannot open file $work/h-fifo.dnx: not a regular file." "$work/h-fifo.dnx"
ln -s /dev/zero "$work/h-zero.dnx"
hostile dev-zero 1 "" "Cannot open file $work/h-zero.dnx: not a regular file." "$work/h-zero.dnx"
mkdir "$work/h-folder.dnx"
hostile folder 1 "" "Cannot open file $work/h-folder.dnx: Is a directory." "$work/h-folder.dnx"
rm -rf "$work"/h-*.dnx

"$cli" --help >"$work/out" 2>&1
check help '[[ $? == 0 ]] && grep -q "dendrix-cli check FILE" "$work/out" && grep -q "dendrix-cli resave IN OUT" "$work/out"'
expect no-command 2 "" "$("$cli" --help)" -- "$cli"
check unknown-command '"$cli" frobnicate >/dev/null 2>&1; [[ $? == 2 ]]'
check wrong-arguments '"$cli" check >/dev/null 2>&1; [[ $? == 2 ]]'

summary
