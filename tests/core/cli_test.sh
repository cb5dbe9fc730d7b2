#!/usr/bin/env bash
# dendrix-cli end to end: outputs, messages and exit codes, and that nothing is written on failure.
# Usage: cli_test.sh DENDRIX_CLI SAMPLE_DNX
set -u
cli=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# expect NAME STATUS STDOUT STDERR -- COMMAND...
expect() {
    local name=$1 status=$2 out=$3 err=$4
    shift 5
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    if [[ $got == "$status" && $(cat "$work/out") == "$out" && $(cat "$work/err") == "$err" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL $name: status $got (want $status)"
        echo "  stdout: $(cat "$work/out")"
        echo "  stderr: $(cat "$work/err")"
    fi
}

check() {
    if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL $1"; fi
}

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
check build-writes-both '[[ $(ls "$work/site" | tr "\n" " ") == "Ramulet.js Ramuletstyle.css " ]]'
check build-script-has-entries 'grep -q "^foldersTree = gFld(" "$work/site/Ramulet.js"'
expect build-default-out 0 "" "" -- "$work/app/dendrix-cli" build "$sample"
check build-default-out-same-bytes 'cmp -s "$work/site/Ramulet.js" "$work/app/out/Ramulet.js" && cmp -s "$work/site/Ramuletstyle.css" "$work/app/out/Ramuletstyle.css"'
for args in "--out" "--to $work/site" "--out $work/site extra"; do
    # shellcheck disable=SC2086
    expect "build-usage $args" 2 "" "Usage: dendrix-cli build PROJECT [--out DIR]" -- "$cli" build "$sample" $args
done
expect build-empty 1 "" "No items to build!" -- "$cli" build "$work/empty.dnx" --out "$work/app"
check build-empty-writes-nothing '[[ ! -e "$work/app/Ramulet.js" ]]'
expect build-missing-folder 1 "" "Cannot create file $work/none/Ramulet.js." -- "$cli" build "$sample" --out "$work/none"
check build-creates-no-folder '[[ ! -e "$work/none" ]]'
expect build-bad-project 1 "" 'Invalid level (2) for item "B"' -- "$cli" build "$work/level.dnx" --out "$work/app"
check build-bad-project-writes-nothing '[[ ! -e "$work/app/Ramulet.js" ]]'

"$cli" --help >"$work/out" 2>&1
check help '[[ $? == 0 ]] && grep -q "dendrix-cli check FILE" "$work/out" && grep -q "dendrix-cli resave IN OUT" "$work/out"'
expect no-command 2 "" "$("$cli" --help)" -- "$cli"
check unknown-command '"$cli" frobnicate >/dev/null 2>&1; [[ $? == 2 ]]'
check wrong-arguments '"$cli" check >/dev/null 2>&1; [[ $? == 2 ]]'

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
