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
expect folder-project-reads-back 0 12 "" -- "$cli" check "$work/site.dnx"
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

expect no-output-option 2 "" "Usage: dendrix-cli import SOURCE -o PROJECT" -- "$cli" import "$work/site" "$work/x.dnx" extra
expect too-few 2 "" "Usage: dendrix-cli import SOURCE -o PROJECT" -- "$cli" import "$work/site" -o
check nothing-written '[[ ! -e "$work/x.dnx" ]]'
check help-lists-import '"$cli" --help | grep -q "dendrix-cli import SOURCE -o PROJECT"'

summary
