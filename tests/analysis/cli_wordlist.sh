#!/usr/bin/env bash
# The corpus word list of `corvex-cli wordlist` checked against the same count made with tr, sort
# and uniq, and the measures of `corvex-cli collocation --measures` recomputed with awk from the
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

# A document: the files of its scanned-file table, which a search keeps for files with hits.
"$cli" --home "$home" search --save "$work/jury.cvx" jury "$fixtures/jury" >/dev/null 2>&1
"$cli" --home "$home" search --format tsv jury "$fixtures/jury" >"$work/hits.tsv" 2>/dev/null
awk -F'\t' 'NR == 1 { for (c = 1; c <= NF; c++) if ($c == "FilePath") col = c; next }
    { print $col }' "$work/hits.tsv" | sort -u >"$work/hitfiles"
[ -s "$work/hitfiles" ] || { echo "FAIL: no file path column in the search TSV"; exit 1; }
mapfile -t hitfiles <"$work/hitfiles"
expect_list "${hitfiles[@]}"
"$cli" --home "$home" wordlist "$work/jury.cvx" >"$work/actual"
check "wordlist FILE.cvx" "$work/expected" "$work/actual"
cp "$work/actual" "$work/doclist"

# The measures, from the sheet's totals over 5L..5R (span 10), the number of lines, the word's
# frequency in the document's list and the list's total.
lines=$(("$(wc -l <"$work/hits.tsv")" - 1))
"$cli" --home "$home" collocation --measures "$work/jury.cvx" >"$work/sheet"
awk -F'\t' -v lines="$lines" -v span=10 '
    function l2(x) { return log(x) / log(2) }
    function cell(o, e) { return o > 0 ? o * log(o / e) : 0 }
    function num(x) { s = sprintf("%.3f", x); return (s == "-0.000") ? "0.000" : s }
    FNR == 1 { next }
    NR == FNR { f[$1] = $2; n += $2; next }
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
