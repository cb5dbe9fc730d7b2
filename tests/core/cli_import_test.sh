#!/usr/bin/env bash
# dendrix-cli import end to end: the project it writes, its messages and exit codes, and that
# nothing is written on failure.
# Usage: cli_import_test.sh DENDRIX_CLI IMPORT_DATA_DIR
set -u
cli=$1
data=$2
source "$(dirname "${BASH_SOURCE[0]}")/cli_expect.sh"

# Links are relative to the project's folder, so the site sits beside the project.
cp -r "$data/site" "$work/site"
expect import-folder 0 "" "" -- "$cli" import "$work/site" -o "$work/site.dnx"
check folder-project-as-expected 'cmp "$data/site.dnx" "$work/site.dnx"'
expect folder-project-reads-back 0 10 "" -- "$cli" check "$work/site.dnx"
mkdir "$work/sub"
expect output-first 0 "" "" -- "$cli" import -o "$work/sub/site.dnx" "$work/site/"
check links-from-the-project-folder 'tr -d "\r" <"$work/sub/site.dnx" | grep -qx "\.\./site/blog/index\.htm"'

expect import-sitemap 0 "" "" -- "$cli" import "$data/sitemap.xml" -o "$work/map.dnx"
check sitemap-project-as-expected 'cmp "$data/sitemap.dnx" "$work/map.dnx"'

# Failures: a message naming the file, exit status 1, the previous file kept.
printf 'keep' >"$work/target.dnx"
printf '<html><title>Unclosed' >"$work/site/blog/bad.html"
expect bad-page 1 "" "Cannot import $work/site/blog/bad.html: its <title> has no </title>." \
    -- "$cli" import "$work/site" -o "$work/target.dnx"
printf '<urlset>\n<url><loc>https://a.example/</loc>\n</urlset>\n' >"$work/bad.xml"
expect bad-sitemap 1 "" \
    "Cannot import $work/bad.xml: line 3: Opening and ending tag mismatch: url line 2 and urlset." \
    -- "$cli" import "$work/bad.xml" -o "$work/target.dnx"
mkdir "$work/empty"
expect no-page 1 "" "Cannot import $work/empty: it holds no .html or .htm page." \
    -- "$cli" import "$work/empty" -o "$work/target.dnx"
expect missing-source 1 "" "Cannot open file $work/none: No such file or directory." -- "$cli" import "$work/none" -o "$work/target.dnx"
check target-kept '[[ $(cat "$work/target.dnx") == keep ]]'
expect unwritable-target 1 "" "Cannot create file $work/no/such/folder.dnx: No such file or directory." \
    -- "$cli" import "$data/sitemap.xml" -o "$work/no/such/folder.dnx"
check no-leftovers '[[ $(ls -A "$work" | sort | tr "\n" " ") == "bad.xml empty err map.dnx out site site.dnx sub target.dnx " ]]'

usage="Usage: dendrix-cli import SOURCE (-o PROJECT | --update PROJECT [--prune]) [--keep-titles] [--order name|links] [--depth N]"
expect no-output-option 2 "" "$usage" -- "$cli" import "$work/site" "$work/x.dnx" extra
expect too-few 2 "" "$usage" -- "$cli" import "$work/site" -o
check nothing-written '[[ ! -e "$work/x.dnx" ]]'
check help-lists-import '"$cli" --help | grep -qF "dendrix-cli import SOURCE (-o PROJECT | --update PROJECT"'
for wrong in "--order size" "--depth x" "--depth -1" "--prune -o $work/x.dnx" "-o $work/x.dnx --update $work/y.dnx" \
    "-o $work/x.dnx --what" "-o"; do
    # shellcheck disable=SC2086
    expect "wrong-arguments $wrong" 2 "" "$usage" -- "$cli" import "$work/site" $wrong
done
check nothing-written-for-wrong-arguments '[[ ! -e "$work/x.dnx" && ! -e "$work/y.dnx" ]]'

# The tree section of a project, one line per entry, tabs shown as two blanks.
tree_of() { tr -d '\r' <"$1" | sed -n '3,/^\/---- \* DNXP IMGs/p' | sed '$d' | sed 's/\t/  /g'; }

# A manual as help tools write them: a shared title suffix, index pages, tables of contents.
cp -r "$data/manual" "$work/m"
dropped="dropped ' — Acme 2.0 documentation' from 7 captions"
expect manual "0" "$dropped" "" -- "$cli" import "$work/m" -o "$work/m.dnx"
check manual-menu '[[ "$(tree_of "$work/m.dnx")" == "Acme 2.0 documentation
  User guide
    Start here
    Basics
  Installing
  FAQ
  Index (genindex-A)
  Index (genindex-B)" ]]'
check manual-links 'tr -d "\r" <"$work/m.dnx" | grep -qx "m/guide/index\.html"'
expect keep-titles 0 "" "" -- "$cli" import "$work/m" -o "$work/kept.dnx" --keep-titles
check titles-kept '[[ $(tree_of "$work/kept.dnx" | grep -c "— Acme 2.0 documentation") == 7 ]]'
expect order-by-name 0 "$dropped" "" -- "$cli" import --order name "$work/m" -o "$work/named.dnx"
check named-order '[[ "$(tree_of "$work/named.dnx" | sed -n 2,3p)" == "  FAQ
  Index (genindex-A)" ]]'
expect depth-0 0 "$dropped" "" -- "$cli" import "$work/m" --depth 0 -o "$work/flat.dnx"
check one-level '[[ $(tree_of "$work/flat.dnx" | grep -c "^    ") == 0 && $(tree_of "$work/flat.dnx" | wc -l) == 8 ]]'

# A sitemap with a URL that is no page: left out with a warning, the rest imported.
printf '<urlset>\n<url><loc>https://a.example/</loc></url>\n<url><loc>javascript:void(0)</loc></url>\n<url><loc>https://a.example/b.html</loc></url>\n</urlset>\n' >"$work/js.xml"
expect non-web-url 0 "" \
    "warning: $work/js.xml: line 3: left out \"javascript:void(0)\", which is not an http or https URL" \
    -- "$cli" import "$work/js.xml" -o "$work/js.dnx"
expect non-web-url-project 0 2 "" -- "$cli" check "$work/js.dnx"

# Re-import: the author's caption stays, a new page comes in, a gone one is marked, then pruned.
sed -i 's/^\t\tBasics\r$/\t\tThe basics\r/' "$work/m.dnx"
rm "$work/m/faq.html"
printf '<title>News — Acme 2.0 documentation</title>' >"$work/m/news.html"
expect update 0 "$dropped
added 1 page
gone: FAQ (m/faq.html)
marked 1 entry '[removed] ' (--prune takes them out)" "" -- "$cli" import "$work/m" --update "$work/m.dnx"
check updated-menu '[[ "$(tree_of "$work/m.dnx")" == "Acme 2.0 documentation
  User guide
    Start here
    The basics
  Installing
  [removed] FAQ
  Index (genindex-A)
  Index (genindex-B)
  News" ]]'
expect prune 0 "$dropped
added 0 pages
gone: FAQ (m/faq.html)
took out 1 entry" "" -- "$cli" import "$work/m" --update "$work/m.dnx" --prune
check pruned '! tree_of "$work/m.dnx" | grep -q FAQ && tree_of "$work/m.dnx" | grep -qx "    The basics"'
expect update-needs-a-project 1 "" "Cannot open file $work/none.dnx: No such file or directory." -- "$cli" import "$work/m" --update "$work/none.dnx"
check no-project-made '[[ ! -e "$work/none.dnx" ]]'

summary
