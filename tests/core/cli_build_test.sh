#!/usr/bin/env bash
# dendrix-cli build end to end: builds into one folder take turns, a build cut short is
# completed by the next start, and a project's own output folder.
# Usage: cli_build_test.sh DENDRIX_CLI SAMPLE_DNX
set -u
cli=$1
sample=$2
source "$(dirname "${BASH_SOURCE[0]}")/cli_expect.sh"

built=(Ramulet.js Ramuletstyle.css Ramuletmap.html)

# Two projects whose three files all differ: the second has other captions and colours.
cp "$sample" "$work/a.dnx"
sed -e 's/^My Web Site\r$/Other web site\r/' -e 's/^#FFFFFF\r$/#102030\r/' "$sample" >"$work/b.dnx"
for p in a b; do
    mkdir "$work/ref-$p"
    expect "reference-$p" 0 "" "" -- "$cli" build "$work/$p.dnx" --out "$work/ref-$p"
done
check projects-differ-in-every-file '! cmp -s "$work/ref-a/Ramulet.js" "$work/ref-b/Ramulet.js" &&
    ! cmp -s "$work/ref-a/Ramuletstyle.css" "$work/ref-b/Ramuletstyle.css" &&
    ! cmp -s "$work/ref-a/Ramuletmap.html" "$work/ref-b/Ramuletmap.html"'

# Which reference the three files in a folder match: a, b, or mixed.
set_in() {
    local p f same
    for p in a b; do
        same=1
        for f in "${built[@]}"; do cmp -s "$1/$f" "$work/ref-$p/$f" || same=0; done
        if ((same)); then echo "$p"; return; fi
    done
    echo mixed
}

# Two builds of different projects into one folder at once, started together: each time the
# folder holds one project's three files, and both succeed.
mkdir "$work/shared"
mixed=0
failures=0
for round in $(seq 1 20); do
    "$cli" build "$work/a.dnx" --out "$work/shared" & first=$!
    "$cli" build "$work/b.dnx" --out "$work/shared" & second=$!
    wait $first || failures=$((failures + 1))
    wait $second || failures=$((failures + 1))
    [[ $(set_in "$work/shared") == mixed ]] && mixed=$((mixed + 1))
done
check "concurrent builds never mix ($mixed of 20 mixed)" '((mixed == 0))'
check "concurrent builds all succeed ($failures failed)" '((failures == 0))'
check concurrent-builds-leave-only-their-files '[[ $(ls -A "$work/shared" | tr "\n" " ") == "Ramulet.js Ramuletmap.html Ramuletstyle.css " ]]'

# A build killed after its journal was written and before every file was in place, as the
# next start finds it: the folder holds project a's files, b's wait under temporary names
# that the journal lists. Any build on the folder completes b's set first, even one whose
# own project cannot be read.
mkdir "$work/cut"
cp "$work"/ref-a/* "$work/cut/"
{
    printf 'Dendrix build journal\n'
    for f in "${built[@]}"; do
        temp="$work/cut/.$f.AbCdEfGh.tmp"
        cp "$work/ref-b/$f" "$temp"
        target="$work/cut/$f"
        printf '%s %s %s %s\n%s%s\n' "$(stat -c %d "$temp")" "$(stat -c %i "$temp")" "${#temp}" "${#target}" "$temp" "$target"
    done
    printf 'end\n'
} >"$work/cut/.Ramulet.journal"
printf 'not a project\r\n' >"$work/bad.dnx"
expect cut-build-bad-project 1 "" "This isn't Dendrix Project File" -- "$cli" build "$work/bad.dnx" --out "$work/cut"
check cut-build-completed '[[ $(set_in "$work/cut") == b ]]'
check cut-build-leaves-only-its-files '[[ $(ls -A "$work/cut" | tr "\n" " ") == "Ramulet.js Ramuletmap.html Ramuletstyle.css " ]]'

# A project's own output folder, named relative to the project file, made on its first build
# with the page template that the program's out folder holds.
mkdir -p "$work/app/out" "$work/home"
cp "$cli" "$work/app/dendrix-cli"
printf '<html>page</html>' >"$work/app/out/index.html"
printf 'GIF89a' >"$work/app/out/ftv2node.gif"
cp "$sample" "$work/home/acme.dnx"
if "$cli" options "$work/home/acme.dnx" --output "acme-site" >/dev/null 2>&1; then
    expect own-folder-build 0 "" "" -- "$work/app/dendrix-cli" build "$work/home/acme.dnx"
    check own-folder-holds-page-and-build '[[ $(ls "$work/home/acme-site" | tr "\n" " ") == "Ramulet.js Ramuletmap.html Ramuletstyle.css ftv2node.gif index.html " ]]'
    check own-folder-same-bytes 'cmp -s "$work/home/acme-site/Ramulet.js" "$work/ref-a/Ramulet.js"'
    check app-out-untouched '[[ ! -e "$work/app/out/Ramulet.js" ]]'
    printf 'mine' >"$work/home/acme-site/index.html"
    expect own-folder-rebuild 0 "" "" -- "$work/app/dendrix-cli" build "$work/home/acme.dnx"
    check own-folder-keeps-the-authors-page '[[ $(cat "$work/home/acme-site/index.html") == mine ]]'
    mkdir "$work/elsewhere"
    expect own-folder-out-overrides 0 "" "" -- "$work/app/dendrix-cli" build "$work/home/acme.dnx" --out "$work/elsewhere"
    check out-override-writes-only-the-build '[[ $(ls "$work/elsewhere" | tr "\n" " ") == "Ramulet.js Ramuletmap.html Ramuletstyle.css " ]]'
else
    echo "SKIP own output folder: this dendrix-cli has no 'options --output' yet"
fi
# Without the option a project builds into the program's out folder as it always did.
expect no-own-folder-build 0 "" "" -- "$work/app/dendrix-cli" build "$work/a.dnx"
check no-own-folder-into-app-out 'cmp -s "$work/app/out/Ramulet.js" "$work/ref-a/Ramulet.js" && [[ ! -e "$work/a-site" ]]'

summary
