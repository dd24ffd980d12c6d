#!/usr/bin/env bash
# `corvex-cli ngrams`, `wordlist --dispersion` and `wordlist --word-rule linguistic` checked
# against the same counts made with tr, sed, sort and awk, file by file.
# Usage: cli_ngrams.sh CORVEX_CLI FIXTURE_CORPUS_FOLDER
set -euo pipefail
cli=$1
fixtures=$2
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home"
tab=$(printf '\t')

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

letters='0-9A-Za-z\300-\326\330-\366\370-\377'
# One word a line. Designed: runs of letters, digits and the grave accent. Linguistic: runs of
# letters, digits, apostrophes and hyphens, split where two joiners meet, without joiners at
# either end.
designed() { { cat "$1"; echo; } | tr -cs "$letters\`" '\n' | grep -v '^$' || true; }
linguistic() {
    { cat "$1"; echo; } | tr -cs "$letters'-" '\n' | sed -E "s/['-]['-]+/\n/g" |
        sed -E "s/^['-]+//; s/['-]+\$//" | grep -v '^$' || true
}
fold() { tr 'A-Z\300-\326\330-\336' 'a-z\340-\366\370-\376'; }
# The folded words of every file, one file of words per corpus file.
split_words() {  # rule files...
    local rule=$1 i=0
    shift
    rm -f "$work"/w.*
    for f in "$@"; do
        i=$((i + 1))
        "$rule" "$f" | fold >"$work/w.$(printf '%03d' $i)"
    done
}
by_count() { sort -t "$tab" -k2,2nr -k1,1; }

expect_ngrams() {  # n min_freq
    {
        printf 'Ngram\tCount\tRange\n'
        awk -v n="$1" -v f="$2" 'FNR == 1 { split("", seen) }
            { w[FNR] = $0
              if (FNR >= n) {
                  g = w[FNR - n + 1]
                  for (i = FNR - n + 2; i <= FNR; i++) g = g " " w[i]
                  count[g]++
                  if (!(g in seen)) { seen[g] = 1; range[g]++ }
              } }
            END { for (g in count) if (count[g] >= f) print g "\t" count[g] "\t" range[g] }' \
            "$work"/w.* | by_count
    } >"$work/expected"
}

expect_dispersion() {
    {
        printf 'Word\tCount\tRange\tDP\tDPnorm\n'
        # A file without words is a part too: the files come from the arguments.
        awk 'BEGIN { files = ARGC - 1; for (i = 1; i < ARGC; i++) index_of[ARGV[i]] = i }
            { f = index_of[FILENAME]; words[f]++; c[$0, f]++; total[$0]++; all++ }
            END {
                for (f = 1; f <= files; f++) if (!(f in words)) words[f] = 0
                mins = 1
                for (f = 1; f <= files; f++) if (words[f] / all < mins) mins = words[f] / all
                for (w in total) {
                    dp = 0; range = 0
                    for (f = 1; f <= files; f++) {
                        k = ((w, f) in c) ? c[w, f] : 0
                        if (k > 0) range++
                        d = k / total[w] - words[f] / all
                        dp += d < 0 ? -d : d
                    }
                    dp /= 2
                    printf "%s\t%d\t%d\t%.3f\t%.3f\n", w, total[w], range, dp, dp / (1 - mins)
                }
            }' "$work"/w.* | by_count
    } >"$work/expected"
}

corpora=("$fixtures/ngrams" "$fixtures/jury")
for corpus in "${corpora[@]}"; do
    files=("$corpus"/*.txt)
    name=$(basename "$corpus")
    for rule in designed linguistic; do
        split_words "$rule" "${files[@]}"
        for n in 1 2 3; do
            expect_ngrams "$n" 2
            "$cli" --home "$home" ngrams -n "$n" --word-rule "$rule" --threads 2 "$corpus/*.txt" \
                >"$work/actual" || true
            check "ngrams -n $n $rule $name" "$work/expected" "$work/actual"
        done
        expect_ngrams 2 1
        "$cli" --home "$home" ngrams --min-freq 1 --word-rule "$rule" --memory 16 \
            "$corpus/*.txt" >"$work/actual"
        check "ngrams --min-freq 1 $rule $name" "$work/expected" "$work/actual"
        expect_dispersion
        "$cli" --home "$home" wordlist --dispersion --word-rule "$rule" "$corpus/*.txt" \
            >"$work/actual"
        check "wordlist --dispersion $rule $name" "$work/expected" "$work/actual"
        # The plain list of the rule: the first two fields of the dispersion's.
        cut -f1,2 "$work/expected" >"$work/expected.list"
        "$cli" --home "$home" wordlist --word-rule "$rule" "$corpus/*.txt" >"$work/actual"
        check "wordlist --word-rule $rule $name" "$work/expected.list" "$work/actual"
    done
done

# Bad input: status 2 with the reason; nothing passes: status 1.
status=0
"$cli" --home "$home" ngrams --size 3..2 "$fixtures/jury/*.txt" >/dev/null 2>"$work/err" ||
    status=$?
[ "$status" = 2 ] && grep -q "MIN is larger than MAX" "$work/err" && passed=$((passed + 1)) ||
    { failed=$((failed + 1)); echo "FAIL: --size 3..2 gave $status"; }
status=0
"$cli" --home "$home" ngrams --min-freq 1000 "$fixtures/jury/*.txt" >"$work/out" 2>&1 || status=$?
[ "$status" = 1 ] && grep -q "Nothing Found" "$work/out" && passed=$((passed + 1)) ||
    { failed=$((failed + 1)); echo "FAIL: nothing passing gave $status"; }

echo "cli_ngrams: $passed passed, $failed failed"
[ "$failed" = 0 ]
