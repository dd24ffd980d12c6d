#!/usr/bin/env bash
# The counts of `corvex-cli count` and `corvex-cli collocation` checked against the same counts
# made with awk, tr and sort over the TSV of `corvex-cli search` on the same corpus.
# Usage: cli_counts.sh CORVEX_CLI CORPUS_FOLDER
set -euo pipefail
cli=$1
corpus=$2
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/Dictionaries"
printf 'the\r\nboat\r\nmill\r\n' >"$home/Dictionaries/keep.cvd"
printf 'the\r\nand\r\n' >"$home/Dictionaries/stop.cvd"

"$cli" --home "$home" search --save "$work/the.cvx" the "$corpus" >/dev/null 2>&1
"$cli" --home "$home" search --format tsv the "$corpus" >"$work/hits.tsv" 2>/dev/null

# The fold of counted words in a Latin-1 document: A-Z and 0xC0-0xDE except 0xD7.
fold() { tr 'A-Z\300-\326\330-\336' 'a-z\340-\366\370-\376'; }

# The values of the named columns, one line per hit, TAB-separated.
columns() {
    awk -F'\t' -v want="$1" 'NR == 1 { n = split(want, w, ","); for (i = 1; i <= n; i++)
        for (c = 1; c <= NF; c++) if ($c == w[i]) col[i] = c; next }
        { line = ""; for (i = 1; i <= n; i++) line = line (i > 1 ? "\t" : "") $(col[i]); print line }' \
        "$work/hits.tsv"
}

# item TAB count, by count descending, then by the item's bytes.
tally() { sort | uniq -c | awk '{ n = $1; sub(/^ *[0-9]+ /, ""); print $0 "\t" n }' |
    sort -t "$(printf '\t')" -k2,2nr -k1,1; }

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

field_column() {
    case $1 in
    RD) echo PKRightDelimiters ;;
    PrimaryKeyword | SecondaryKeyword) echo "$1" ;;
    *) echo "Collocate$1" ;;
    esac
}

# --field: one column, empty values left out.
for code in 1R 2L 5R RD PrimaryKeyword; do
    { printf '%s\tCount\n' "$code"; columns "$(field_column "$code")" | grep -v '^$' | fold | tally; } \
        >"$work/expected"
    "$cli" --home "$home" count --field "$code" "$work/the.cvx" >"$work/actual"
    check "count --field $code" "$work/expected" "$work/actual"
done

# --words: every listed position adds its value.
words_expected() {
    { printf 'Word\tCount\n'
      for p in $(echo "$1" | tr ',' ' '); do columns "$(field_column "$p")"; done |
          grep -v '^$' | fold | tally; } >"$work/expected"
}
for list in 1L,1R 2L,1L,1R,2R 5L,3L,1L,1R,3R; do
    words_expected "$list"
    "$cli" --home "$home" count --words "$list" "$work/the.cvx" >"$work/actual"
    check "count --words $list" "$work/expected" "$work/actual"
done

# --pattern: the values joined by spaces; a line with an empty value adds none.
pattern_expected() {
    { printf 'Pattern\tCount\n'
      columns "$1" | awk -F'\t' '{ for (i = 1; i <= NF; i++) if ($i == "") next
          s = $1; for (i = 2; i <= NF; i++) s = s " " $i; print s }' | fold | tally; } \
        >"$work/expected"
}
pattern_expected Collocate1L,PrimaryKeyword,Collocate1R
"$cli" --home "$home" count --pattern 1L..1R "$work/the.cvx" >"$work/actual"
check "count --pattern 1L..1R" "$work/expected" "$work/actual"
pattern_expected Collocate2L,Collocate1L,PrimaryKeyword
"$cli" --home "$home" count --pattern 2L..PK "$work/the.cvx" >"$work/actual"
check "count --pattern 2L..PK" "$work/expected" "$work/actual"

# Dictionary flags: a word is a member when a line of the file equals it.
{ printf 'Word\tCount\tifExcludedWord\tifIncludedWord\n'
  for p in 1L 1R; do columns "Collocate$p"; done | grep -v '^$' | fold | tally |
      awk -F'\t' '{ ex = ($1 == "the" || $1 == "and") ? "True" : "False"
          in_ = ($1 == "the" || $1 == "boat" || $1 == "mill") ? "True" : "False"
          print $1 "\t" $2 "\t" ex "\t" in_ }'; } >"$work/expected"
"$cli" --home "$home" count --words 1L,1R --include keep.cvd --exclude stop.cvd "$work/the.cvx" \
    >"$work/actual"
check "count --words with dictionaries" "$work/expected" "$work/actual"

# The collocation sheet with range 2: every position's count per word in byte order, totals
# over 2L..2R, no dictionary, the largest left and right counts (-1 for none).
columns Collocate5L,Collocate4L,Collocate3L,Collocate2L,Collocate1L,PrimaryKeyword,Collocate1R,Collocate2R,Collocate3R,Collocate4R,Collocate5R |
    fold | awk -F'\t' '{ for (i = 1; i <= 11; i++) if ($i != "") { n[$i, i]++; seen[$i] = 1 } }
    END { for (w in seen) { line = w; lm = 0; rm = 0
            for (i = 1; i <= 11; i++) { c = n[w, i] + 0; line = line "\t" c
                if (i < 6 && c > lm) lm = c; if (i > 6 && c > rm) rm = c }
            tl = n[w, 4] + n[w, 5]; tr = n[w, 7] + n[w, 8]
            print line "\t" tl "\t" tr "\t" tl + n[w, 6] + tr "\tFalse\tFalse\t" (lm ? lm : -1) "\t" (rm ? rm : -1) } }' |
    sort -t "$(printf '\t')" -k1,1 >"$work/rows"
{ printf 'Word\t5L\t4L\t3L\t2L\t1L\tPK\t1R\t2R\t3R\t4R\t5R\tTotalLeft\tTotalRight\tTotal\tifExcludedWord\tifIncludedWord\tLeftMax\tRightMax\n'
  cat "$work/rows"; } >"$work/expected"
"$cli" --home "$home" collocation --range 2 "$work/the.cvx" >"$work/actual"
check "collocation --range 2" "$work/expected" "$work/actual"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
