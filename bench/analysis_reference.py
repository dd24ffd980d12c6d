#!/usr/bin/env python3
"""The plain reference of the analysis benchmark: the same counts, sheet and selection as
corvex-cli's count, collocation and query, made by a short script over the TSV that
`corvex-cli search --format tsv` prints (what a user without corvex's analyses would write).

Usage: analysis_reference.py field CODE HITS.tsv
       analysis_reference.py words 1L,1R HITS.tsv
       analysis_reference.py collocation RANGE HITS.tsv
       analysis_reference.py query WORD,WORD POSITION,POSITION HITS.tsv   (prints the IDs)

Prints what corvex-cli prints, in the same order, so the two outputs compare byte for byte
(query: the selected IDs, one a line). Latin-1 text: the fold of counted words maps A-Z and
0xC0-0xDE except 0xD7 to lower case.
"""
import sys

FOLD = bytes.maketrans(
    bytes(range(0x41, 0x5B)) + bytes(range(0xC0, 0xD7)) + bytes(range(0xD8, 0xDF)),
    bytes(range(0x61, 0x7B)) + bytes(range(0xE0, 0xF7)) + bytes(range(0xF8, 0xFF)))

POSITIONS = ['5L', '4L', '3L', '2L', '1L', 'PK', '1R', '2R', '3R', '4R', '5R']


def column_name(code):
    if code == 'RD':
        return b'PKRightDelimiters'
    if code in ('PK', 'PrimaryKeyword'):
        return b'PrimaryKeyword'
    if code == 'SecondaryKeyword':
        return b'SecondaryKeyword'
    return b'Collocate' + code.encode()


def rows(path, codes):
    """Yields, for each hit, the values of the named columns (as bytes)."""
    with open(path, 'rb') as f:
        header = f.readline().rstrip(b'\n').split(b'\t')
        cols = [header.index(column_name(c)) for c in codes]
        for line in f:
            fields = line.rstrip(b'\n').split(b'\t')
            yield [fields[c] for c in cols], fields[0]


def tally(counts, out):
    for item, n in sorted(counts.items(), key=lambda kv: (-kv[1], kv[0])):
        out.write(item + b'\t' + str(n).encode() + b'\n')


def main():
    out = sys.stdout.buffer
    kind = sys.argv[1]
    if kind in ('field', 'words'):
        codes = sys.argv[2].split(',')
        counts = {}
        for values, _ in rows(sys.argv[3], codes):
            for v in values:
                if v:
                    v = v.translate(FOLD)
                    counts[v] = counts.get(v, 0) + 1
        out.write((sys.argv[2] if kind == 'field' else 'Word').encode() + b'\tCount\n')
        tally(counts, out)
    elif kind == 'collocation':
        k = int(sys.argv[2])
        counts = {}
        for values, _ in rows(sys.argv[3], POSITIONS):
            for i, v in enumerate(values):
                if v:
                    v = v.translate(FOLD)
                    c = counts.get(v)
                    if c is None:
                        c = counts[v] = [0] * 11
                    c[i] += 1
        out.write(b'Word\t' + '\t'.join(POSITIONS).encode() +
                  b'\tTotalLeft\tTotalRight\tTotal\tifExcludedWord\tifIncludedWord'
                  b'\tLeftMax\tRightMax\n')
        for w in sorted(counts):
            c = counts[w]
            left = sum(c[5 - k:5])
            right = sum(c[6:6 + k])
            lm = max(c[0:5]) or -1
            rm = max(c[6:11]) or -1
            out.write(w + b'\t' + '\t'.join(map(str, c)).encode() +
                      ('\t%d\t%d\t%d\tFalse\tFalse\t%d\t%d\n' %
                       (left, right, left + c[5] + right, lm, rm)).encode())
    elif kind == 'query':
        words = {w.encode().translate(FOLD) for w in sys.argv[2].split(',')}
        codes = sys.argv[3].split(',')
        for values, hit in rows(sys.argv[4], codes):
            if any(v.translate(FOLD) in words for v in values):
                out.write(hit + b'\n')
    else:
        sys.exit('unknown work ' + kind)


if __name__ == '__main__':
    main()
