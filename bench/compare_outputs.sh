#!/usr/bin/env bash
# Runs every analysis command with two corvex-cli builds over the same documents and compares
# what they print byte for byte: a change of a reading path must change no answer.
# Usage: bench/compare_outputs.sh OLD_CLI NEW_CLI DOCUMENT.cvx...
set -euo pipefail
old=$1
new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CORVEX_HOME=$work/home LC_ALL=C
mkdir -p "$CORVEX_HOME"
failed=0
passed=0
for doc in "$@"; do
    while IFS= read -r line; do
        read -r -a args <<<"$line"
        "$old" "${args[@]}" "$doc" >"$work/old" 2>"$work/old.err" || echo "exit $?" >>"$work/old"
        "$new" "${args[@]}" "$doc" >"$work/new" 2>"$work/new.err" || echo "exit $?" >>"$work/new"
        if cmp -s "$work/old" "$work/new"; then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            echo "DIFFERENT: ${args[*]} $doc"
            diff "$work/old" "$work/new" | head -5 || true
        fi
    done <<'COMMANDS'
info
count --field 1R
count --field RD
count --field PrimaryKeyword
count --words 5L,1L,1R,5R
count --pattern 1L..1R
collocation
collocation --range 2
collocation --picture 30
query --words of --positions 1L --format tsv
query --words the --positions PK
query --words in,on --positions 1L,2L --format tsv
wordlist
COMMANDS
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
