#!/usr/bin/env bash
# The keyword queries of `corvex-cli query` checked against the same selections made with awk
# over the TSV of `corvex-cli search`: every operator on positions that often hold no word
# (5L, 5R), where a position without a word is selected by no comparison, negated or not.
# Usage: cli_query_nulls.sh CORVEX_CLI CORPUS_FOLDER [KEYWORD]
set -euo pipefail
cli=$1
corpus=$2
keyword=${3:-the}
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home"

"$cli" --home "$home" search -s --save "$work/doc.cvx" "$keyword" "$corpus" >/dev/null 2>&1
"$cli" --home "$home" search -s --format tsv "$keyword" "$corpus" >"$work/hits.tsv" 2>/dev/null

# The fold of a Latin-1 document: A-Z and 0xC0-0xDE except 0xD7.
fold() { tr 'A-Z\300-\326\330-\336' 'a-z\340-\366\370-\376'; }

# The IDs whose row passes an awk test of the named columns (v[1], v[2], ... in the test, their
# folded copies l[1], l[2], ...), with the TSV's escapes undone.
select_ids() {  # columns test
    awk -F'\t' -v want="$1" '
        function unescape(s,   out, i, c) {
            out = ""
            for (i = 1; i <= length(s); i++) {
                c = substr(s, i, 1)
                if (c == "\\" && i < length(s)) {
                    c = substr(s, ++i, 1)
                    c = c == "t" ? "\t" : c == "r" ? "\r" : c == "n" ? "\n" : c
                }
                out = out c
            }
            return out
        }
        NR == 1 { n = split(want, w, ","); for (i = 1; i <= n; i++)
                      for (c = 1; c <= NF; c++) if ($c == w[i]) col[i] = c; next }
        { line = $1; for (i = 1; i <= n; i++) line = line "\t" unescape($(col[i])); print line }' \
        "$work/hits.tsv" >"$work/columns"
    local n
    n=$(echo "$1" | tr ',' '\n' | wc -l)
    cut -f2- "$work/columns" | fold >"$work/lowered"
    paste "$work/columns" "$work/lowered" |
        awk -F'\t' -v n="$n" '{ for (i = 1; i <= n; i++) { v[i] = $(i + 1); l[i] = $(i + 1 + n) } }
            { if ('"$2"') print $1 }' | sort -n
}

failed=0
passed=0
# One condition: field line, operator, value(s); and the awk test of the same selection. The
# root links it by "all", or by $link ("none" = 2) when that is set.
link=0
check() {  # name field operator value1 value2 columns test
    local name=$1 field=$2 op=$3 v1=$4 v2=$5
    printf '[Main]\r\nVersion=1.7\r\nMainTable=Result.dat\r\n\r\n[Row]\r\nRowType=1\r\nLinkType=%s\r\nRowCount=1\r\n\r\n[Row1]\r\nRowType=0\r\n%s\r\nOperator=%s\r\nValue1=%s\r\nValue2=%s\r\n\r\n' \
        "$link" "$field" "$op" "$v1" "$v2" >"$work/query.ttt"
    "$cli" --home "$home" query --definition "$work/query.ttt" --format tsv "$work/doc.cvx" \
        2>/dev/null | tail -n +2 | cut -f1 | sort -n >"$work/actual" || true
    select_ids "$6" "$7" >"$work/expected"
    if cmp -s "$work/expected" "$work/actual"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $name (expected $(wc -l <"$work/expected") lines, got $(wc -l <"$work/actual"))"
        diff "$work/expected" "$work/actual" | head -5 || true
    fi
}

f5R=FldName=Result.Collocate5R
f5L=FldName=Result.Collocate5L
c=Collocate5R
check "5R is of" "$f5R" EqualTo of "" $c 'v[1] != "" && l[1] == "of"'
check "5R is not of" "$f5R" NotEqual of "" $c 'v[1] != "" && l[1] != "of"'
check "5R is empty text" "$f5R" EqualTo "" "" $c '0'
check "5R is in list" "$f5R" InList '"of", "and", ""' "" $c 'v[1] != "" && (l[1] == "of" || l[1] == "and")'
check "5R starts with t" "$f5R" StartingWith t "" $c 'v[1] != "" && substr(l[1], 1, 1) == "t"'
check "5R doesn't start with t" "$f5R" NotStartingWith t "" $c 'v[1] != "" && substr(l[1], 1, 1) != "t"'
check "5R contains nothing" "$f5R" Contains "" "" $c 'v[1] != ""'
check "5R doesn't contain e" "$f5R" NotContains e "" $c 'v[1] != "" && index(l[1], "e") == 0'
check "5R ends with s" "$f5R" EndingWith s "" $c 'v[1] != "" && l[1] ~ /s$/'
check "5R doesn't end with s" "$f5R" NotEndingWith s "" $c 'v[1] != "" && l[1] !~ /s$/'
# A position offers no null test: "none of: 5R contains nothing" selects the lines without a 5R.
link=2
check "none of: 5R contains nothing" "$f5R" Contains "" "" $c 'v[1] == ""'
check "none of: 5L is the" "$f5L" EqualTo the "" Collocate5L 'v[1] == "" || l[1] != "the"'
link=0
check "5L is not the" "$f5L" NotEqual the "" Collocate5L 'v[1] != "" && l[1] != "the"'
# The word range 1R - 5R [20] and the pattern range PK - 2R [31].
r=Collocate1R,Collocate2R,Collocate3R,Collocate4R,Collocate5R
check "1R - 5R doesn't contain of" FieldID=20 NotContainsRange of "" $r \
    'v[1] v[2] v[3] v[4] v[5] != "" && l[1] != "of" && l[2] != "of" && l[3] != "of" && l[4] != "of" && l[5] != "of"'
check "1R - 5R contains nothing" FieldID=20 ContainsRange "" "" $r '0'
p=PrimaryKeyword,Collocate1R,Collocate2R
kw_of='(l[1] == "'"$keyword"'" && l[2] == "of") || (l[2] == "'"$keyword"'" && l[3] == "of")'
check "PK - 2R contains X of" FieldID=31 ContainsPattern "$keyword of" "" $p "$kw_of"
check "PK - 2R doesn't contain X of" FieldID=31 NotContainsPattern "$keyword of" "" $p "!($kw_of)"

echo "$passed passed, $failed failed ($(($(wc -l <"$work/hits.tsv") - 1)) lines)"
[ "$failed" -eq 0 ]
