#!/usr/bin/env bash
# The corpus word list of `corvex-cli wordlist` checked against the same count made with tr, sort
# and uniq (UTF-8 corpora: grep -P with Unicode classes), and the measures of
# `corvex-cli collocation --measures` recomputed with awk from the
# sheet, the word list and the number of lines.
# Usage: cli_wordlist.sh CORVEX_CLI FIXTURE_CORPUS_FOLDER
set -euo pipefail
cli=$1
fixtures=$2
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home"

failed=0
passed=0
check() {  # name expected actual
    if cmp -s "$2" "$3"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $1"
        diff "$2" "$3" | head -20 || true
    fi
}

# Words: runs of digits, letters, the grave accent and the Latin-1 letters (not the
# multiplication and division signs); folded in Latin-1: A-Z and 0xC0-0xDE except 0xD7.
# A file need not end with a line end: each file is followed by one, so words do not join.
words() { for f in "$@"; do cat "$f"; echo; done | tr -cs '0-9A-Za-z`\300-\326\330-\366\370-\377' '\n' | grep -v '^$' || true; }
fold() { tr 'A-Z\300-\326\330-\336' 'a-z\340-\366\370-\376'; }
# word TAB count, by count descending, then by the word's bytes.
tally() { sort | uniq -c | awk '{ n = $1; sub(/^ *[0-9]+ /, ""); print $0 "\t" n }' |
    sort -t "$(printf '\t')" -k2,2nr -k1,1; }
expect_list() { { printf 'Word\tCount\n'; words "$@" | fold | tally; } >"$work/expected"; }

# A folder and mask, with and without subfolders (the .exe is skipped, as a search skips it).
wl=$fixtures/wordlist
expect_list "$wl/cafe.txt" "$wl/plain.txt"
"$cli" --home "$home" wordlist --threads 2 "$wl" >"$work/actual"
check "wordlist FOLDER" "$work/expected" "$work/actual"
expect_list "$wl/cafe.txt" "$wl/plain.txt" "$wl/more/deep.txt"
"$cli" --home "$home" wordlist -s "$wl/*.txt" >"$work/actual"
check "wordlist -s FOLDER/*.txt" "$work/expected" "$work/actual"
expect_list "$fixtures/jury/"*.txt
"$cli" --home "$home" wordlist --threads 1 "$fixtures/jury" >"$work/actual"
check "wordlist jury" "$work/expected" "$work/actual"

# A document: every file its search scanned, those without hits too (the search records them;
# its scanned-file table keeps only the files with hits).
corpus=$work/corpus
mkdir -p "$corpus"
cp "$fixtures/jury/"*.txt "$corpus/"
printf 'The market opened at dawn and the town slept on.\r\n' >"$corpus/quiet.txt"
"$cli" --home "$home" search --save "$work/jury.cvx" jury "$corpus" >/dev/null 2>&1
"$cli" --home "$home" search --format tsv jury "$corpus" >"$work/hits.tsv" 2>/dev/null
awk -F'\t' 'NR == 1 { for (c = 1; c <= NF; c++) if ($c == "FilePath") col = c; next }
    { print $col }' "$work/hits.tsv" | sort -u >"$work/hitfiles"
[ -s "$work/hitfiles" ] || { echo "FAIL: no file path column in the search TSV"; exit 1; }
grep -q quiet.txt "$work/hitfiles" && { echo "FAIL: quiet.txt has hits"; exit 1; }
expect_list "$corpus/"*.txt
"$cli" --home "$home" wordlist "$work/jury.cvx" >"$work/actual"
check "wordlist FILE.cvx (every file scanned)" "$work/expected" "$work/actual"
cp "$work/actual" "$work/doclist"

# UTF-8 corpora: words are runs of letters, marks and digits of any script (curly quotes, dashes,
# the no-break space and bytes of no character are delimiters), counted here by PCRE's Unicode
# classes, and folded by lower-casing in a UTF-8 locale, which for the letters of these files is
# simple case folding but for the final sigma (folded to sigma).
utf8words() { for f in "$@"; do cat "$f"; echo; done |
    LC_ALL=C.UTF-8 grep -aoP '[\p{L}\p{M}\p{Nd}]+' || true; }
utf8fold() { LC_ALL=C.UTF-8 sed "s/.*/\\L&/; s/$(printf '\xcf\x82')/$(printf '\xcf\x83')/g"; }
expect_utf8() { { printf 'Word\tCount\n'; utf8words "$@" | utf8fold | tally; } >"$work/expected"; }
u=$work/utf8
mkdir -p "$u/clean" "$u/odd"
cp "$fixtures/utf8/cafe.txt" "$u/clean/"
printf '\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe3\x80\x82\xe3\x80\x8c\xe5\xbc\x95\xe7\x94\xa8\xe3\x80\x8d \xe2\x80\x9c''quoted\xe2\x80\x9d\xe2\x80\x94''dash \xc3\x89''COLE \xc3\xa9''cole caf\xc3\xa9\r\n' \
    >"$u/clean/cjk.txt"
# Bytes of no character: a lone 0xFF, a Latin-1 e acute, a sequence cut short, an overlong form.
printf 'ab\xff''cd caf\xe9 x\xe2\x80''y \xc0\xaf''z Stra\xc3\x9f''e\xe2\x80\x94STRASSE don\xe2\x80\x99t a\xc2\xa0''b \xd9\xa3\xd9\xa4 x\xc2\xb2 \xce\xa3\xce\x9f\xce\xa6\xce\x8a\xce\x91 \xcf\x83\xce\xbf\xcf\x86\xce\xaf\xce\xb1\xcf\x82 caf\xc3\xa9\n' \
    >"$u/odd/odd.txt"

# Under Auto a folder whose files read as UTF-8 is counted as UTF-8, as a search reads it.
expect_utf8 "$u/clean/cafe.txt" "$u/clean/cjk.txt"
"$cli" --home "$home" wordlist "$u/clean" >"$work/actual"
check "wordlist UTF-8 FOLDER (Auto)" "$work/expected" "$work/actual"
# The setting UTF-8 reads every file so, the one with bytes of no character too.
home8=$work/home8
mkdir -p "$home8"
printf '[Others]\r\nTextEncoding=UTF-8\r\n' >"$home8/corvex.ini"
expect_utf8 "$u/clean/cafe.txt" "$u/clean/cjk.txt" "$u/odd/odd.txt"
"$cli" --home "$home8" wordlist -s "$u/*.txt" >"$work/actual"
check "wordlist -s UTF-8 FOLDER (setting UTF-8)" "$work/expected" "$work/actual"
# A document searched as UTF-8 is counted so under Auto too.
"$cli" --home "$home" search --encoding utf-8 -s --save "$work/cafe.cvx" "$(printf 'caf\xc3\xa9')" "$u" \
    >/dev/null 2>&1
"$cli" --home "$home" wordlist "$work/cafe.cvx" >"$work/actual"
check "wordlist UTF-8 FILE.cvx" "$work/expected" "$work/actual"

# The measures, from the sheet's totals over 5L..5R (span 10), the number of lines, the word's
# frequency in the document's list and the list's total; the keyword's own rows (a count at PK)
# have none. --min-freq F keeps the rows with TotalLeft + TotalRight of at least F.
lines=$(("$(wc -l <"$work/hits.tsv")" - 1))
"$cli" --home "$home" collocation --measures "$work/jury.cvx" >"$work/sheet"
"$cli" --home "$home" collocation --measures --min-freq 2 "$work/jury.cvx" >"$work/frequent"
awk -F'\t' 'NR == 1 || $13 + $14 >= 2' "$work/sheet" >"$work/expected"
check "collocation --measures --min-freq 2" "$work/expected" "$work/frequent"
awk -F'\t' -v lines="$lines" -v span=10 '
    function l2(x) { return log(x) / log(2) }
    function cell(o, e) { return o > 0 ? o * log(o / e) : 0 }
    function num(x) { s = sprintf("%.3f", x); return (s == "-0.000") ? "0.000" : s }
    FNR == 1 { next }
    NR == FNR { f[$1] = $2; n += $2; next }
    $7 > 0 { print $1 "\t" f[$1] + 0 "\t\t\t\t\t"; next }
    { o = $13 + $14; fw = f[$1] + 0
      w = lines * span; if (w > n) w = n
      o12 = w - o; if (o12 < 0) o12 = 0
      o21 = fw - o; if (o21 < 0) o21 = 0
      o22 = n - w - fw + o; if (o22 < 0) o22 = 0
      t = o + o12 + o21 + o22; r1 = o + o12; r2 = o21 + o22; c1 = o + o21; c2 = o12 + o22
      e = r1 * c1 / t
      g = 2 * (cell(o, e) + cell(o12, r1 * c2 / t) + cell(o21, r2 * c1 / t) + cell(o22, r2 * c2 / t))
      if (g < 0) g = 0
      if (o < e) g = -g
      if (o > 0) print $1 "\t" fw "\t" num(l2(o / e)) "\t" num(l2(o * o * o / e)) "\t" \
          num((o - e) / sqrt(o)) "\t" num(g) "\t" num(14 + l2(2 * o / (lines + c1)))
      else print $1 "\t" fw "\t\t\t\t" num(g) "\t" }' "$work/doclist" "$work/sheet" >"$work/expected"
cut -f1,20- "$work/sheet" | tail -n +2 >"$work/actual"
check "collocation --measures" "$work/expected" "$work/actual"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
