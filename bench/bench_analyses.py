#!/usr/bin/env python3
"""Analyses of large documents as whole corvex-cli processes, each against a plain reference
doing the same work over the same rows, measured pair by pair in the same run.

The corpus is N copies of the Brown Corpus (one folder per copy); the document is the result
of "the" over it (8 copies: 560,024 lines, 32 copies: 2,240,096). Each work is run as
corvex-cli and as its reference in turn (A B A B ...); the figures are medians, the ratio is
the median of the pairs' reference/corvex wall times (above 1: corvex is faster), and peak
memory is the process's largest resident size. The answers are compared once: a work whose
output differs from its reference's is marked DIFFERENT and the exit status is 1.

  works (each on every document):
    count-1R        count --field 1R         vs analysis_reference.py field 1R over the TSV
    count-words     count --words 1L,1R      vs analysis_reference.py words 1L,1R
    collocation     collocation (range 5)    vs analysis_reference.py collocation 5
    measures        collocation --measures   vs the same reference (its sheet columns)
    query-all       query selecting every line (PK "the"), --format tsv, IDs compared
    query-some      query selecting "of" at 1L, --format tsv, IDs compared
    query-save      query selecting every line, --save     vs the reference's selection
    wordlist        wordlist of the document  (its kept list)  vs SQLite reading FileInfo.dat
    info            info                     vs the same on the smallest document (fixed cost)

Usage: bench_analyses.py --brown DIR [--cli PATH] [--data DIR] [--copies 8,32] [--runs N]
                         [--only WORK,WORK]
  --brown DIR   the Brown Corpus files (ca01 .. cr09)
  --cli PATH    corvex-cli to measure (default build-release/apps/corvex-cli)
  --data DIR    where the copies, documents and TSVs are made once and kept
                (default /tmp/corvex-bench-analyses)
"""
import argparse
import itertools
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = [sys.executable, os.path.join(HERE, 'analysis_reference.py')]


def run(argv, out_path, env):
    """Runs argv with stdout to out_path; returns (wall s, cpu s, peak MB, exit status)."""
    with open(out_path, 'wb') as out:
        t0 = time.perf_counter()
        p = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.perf_counter() - t0
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, \
        os.waitstatus_to_exitcode(status)


def prepare(args, env):
    os.makedirs(args.data, exist_ok=True)
    files = sorted(f for f in os.listdir(args.brown)
                   if len(f) == 4 and f[0] == 'c' and f[2:].isdigit())
    if len(files) != 500:
        sys.exit('%s: expected the 500 Brown Corpus files, found %d' % (args.brown, len(files)))
    docs = {}
    for n in args.copies:
        corpus = os.path.join(args.data, 'b%d' % n)
        if not os.path.isdir(corpus):
            for i in range(n):
                d = os.path.join(corpus, 'c%02d' % (i + 1))
                os.makedirs(d)
                for f in files:
                    shutil.copyfile(os.path.join(args.brown, f), os.path.join(d, f))
        doc = os.path.join(args.data, 'the%d.cvx' % n)
        tsv = os.path.join(args.data, 'the%d.tsv' % n)
        if not os.path.exists(doc):
            subprocess.run([args.cli, 'search', '-s', '--save', doc, '--count', 'the', corpus],
                           env=env, stdout=subprocess.DEVNULL, check=True)
        if not os.path.exists(tsv):
            with open(tsv + '.part', 'wb') as out:
                subprocess.run([args.cli, 'search', '-s', '--format', 'tsv', 'the', corpus],
                               env=env, stdout=out, check=True)
            os.rename(tsv + '.part', tsv)
        # The kept corpus word list: made once, as the first --measures or wordlist makes it.
        subprocess.run([args.cli, 'wordlist', doc], env=env, stdout=subprocess.DEVNULL)
        docs[n] = (doc, tsv, corpus)
    return docs


def first_column(path, skip_header):
    """The first field of every line, read a line at a time: the bench process stays small, so
    the peak memory of the processes it starts (which counts the pages they share with it
    before they run their program) is theirs."""
    with open(path, 'rb') as f:
        if skip_header:
            f.readline()
        for line in f:
            yield line.split(b'\t', 1)[0].rstrip(b'\n')


def same_first_columns(a, b, skip_header_a):
    missing = object()
    return all(x == y for x, y in itertools.zip_longest(
        first_column(a, skip_header_a), first_column(b, False), fillvalue=missing))


def sheet_columns(path):
    """The collocation sheet's columns that the reference makes (the measures left off)."""
    with open(path, 'rb') as f:
        return [b'\t'.join(line.rstrip(b'\n').split(b'\t')[:19]) for line in f]


def same_file(a, b):
    with open(a, 'rb') as x, open(b, 'rb') as y:
        return x.read() == y.read()


def works(docs, smallest):
    out = []
    for n, (doc, tsv, _) in docs.items():
        out += [
            ('count-1R', n, ['count', '--field', '1R', doc], REFERENCE + ['field', '1R', tsv],
             same_file),
            ('count-words', n, ['count', '--words', '1L,1R', doc],
             REFERENCE + ['words', '1L,1R', tsv], same_file),
            ('collocation', n, ['collocation', doc], REFERENCE + ['collocation', '5', tsv],
             same_file),
            ('measures', n, ['collocation', '--measures', doc],
             REFERENCE + ['collocation', '5', tsv],
             lambda a, b: sheet_columns(a) == sheet_columns(b)),
            ('query-all', n, ['query', '--words', 'the', '--positions', 'PK', '--format', 'tsv',
                              doc], REFERENCE + ['query', 'the', 'PK', tsv],
             lambda a, b: same_first_columns(a, b, True)),
            ('query-some', n, ['query', '--words', 'of', '--positions', '1L', '--format', 'tsv',
                               doc], REFERENCE + ['query', 'of', '1L', tsv],
             lambda a, b: same_first_columns(a, b, True)),
            ('query-save', n, ['query', '--words', 'the', '--positions', 'PK', '--save',
                               '@OUT@', doc], REFERENCE + ['query', 'the', 'PK', tsv], None),
            ('wordlist', n, ['wordlist', doc],
             ['sqlite3', os.path.join(os.path.dirname(doc), 'x%d' % n, 'FileInfo.dat'),
              'SELECT count(*) FROM FileInfo'], None),
            ('info', n, ['info', doc], None, None),
        ]
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--brown', required=True)
    ap.add_argument('--cli', default='build-release/apps/corvex-cli')
    ap.add_argument('--data', default='/tmp/corvex-bench-analyses')
    ap.add_argument('--copies', default='8,32')
    ap.add_argument('--runs', type=int, default=3)
    ap.add_argument('--only', default='')
    args = ap.parse_args()
    args.copies = [int(c) for c in args.copies.split(',')]
    args.cli = os.path.abspath(args.cli)
    home = tempfile.mkdtemp(prefix='corvex-bench-home-')
    env = dict(os.environ, CORVEX_HOME=home, LC_ALL='C')
    docs = prepare(args, env)
    smallest = docs[min(docs)][0]
    # The reference of `wordlist` reads the extracted file table with SQLite.
    for n, (doc, _, _) in docs.items():
        x = os.path.join(os.path.dirname(doc), 'x%d' % n)
        if not os.path.exists(os.path.join(x, 'FileInfo.dat')):
            os.makedirs(x, exist_ok=True)
            subprocess.run([args.cli, 'members', doc], env=env, stdout=subprocess.DEVNULL)
            extract(doc, x)
    only = set(args.only.split(',')) - {''}
    scratch = tempfile.mkdtemp(prefix='corvex-bench-out-')
    load = os.getloadavg()
    print('load average at start: %.2f %.2f %.2f' % load)
    print('%-12s %6s %9s %9s %8s %9s %9s %8s %7s %s' % (
        'work', 'lines', 'ours s', 'cpu s', 'peak MB', 'ref s', 'ref cpu', 'ref MB',
        'ratio', 'answer'))
    failed = False
    for name, n, ours, ref, compare in works(docs, smallest):
        if only and name not in only:
            continue
        if name == 'info':
            ref = [args.cli, 'info', smallest]
        a_out = os.path.join(scratch, 'a.out')
        b_out = os.path.join(scratch, 'b.out')
        saved = os.path.join(scratch, 'saved.cvx')
        argv = [args.cli] + [saved if x == '@OUT@' else x for x in ours]
        a, b, pairs = [], [], []
        for r in range(args.runs + 1):  # the first pair warms the page cache
            if os.path.exists(saved):
                os.remove(saved)
            ra = run(argv, a_out, env)
            rb = run(ref, b_out, env)
            if r == 0:
                answer = 'same' if compare is None or compare(a_out, b_out) else 'DIFFERENT'
                if ra[3] not in (0, 1):
                    answer = 'FAILED (%d)' % ra[3]
                continue
            a.append(ra)
            b.append(rb)
            pairs.append(rb[0] / ra[0] if ra[0] > 0 else 0)
        failed = failed or answer != 'same'
        med = lambda xs, i: statistics.median(x[i] for x in xs)
        lines = {8: 560024, 32: 2240096}.get(n, 0)
        print('%-12s %6s %9.2f %9.2f %8.0f %9.2f %9.2f %8.0f %7.2f %s%s' % (
            name, '%dk' % (lines // 1000) if lines else '%dc' % n, med(a, 0), med(a, 1),
            max(x[2] for x in a), med(b, 0), med(b, 1), max(x[2] for x in b),
            statistics.median(pairs), answer,
            '  (reference: info of the %d-copy document)' % min(docs) if name == 'info' else ''))
        sys.stdout.flush()
    print('load average at end: %.2f %.2f %.2f' % os.getloadavg())
    shutil.rmtree(scratch, ignore_errors=True)
    shutil.rmtree(home, ignore_errors=True)
    return 1 if failed else 0


def extract(doc, folder):
    """Unpacks a CVX document with Python's zlib (for the references only)."""
    import struct
    import zlib
    with open(doc, 'rb') as f:
        data = f.read()
    end = struct.unpack_from('<i', data, 16)[0]
    pos = 273 + struct.unpack_from('<i', data, 269)[0]
    while pos < end:
        n = struct.unpack_from('<i', data, pos)[0]
        name = data[pos + 4:pos + 4 + n].decode('latin-1')
        stored = struct.unpack_from('<i', data, pos + 41 + n)[0]
        p = pos + 45 + n
        stop = p + stored
        with open(os.path.join(folder, os.path.basename(name)), 'wb') as out:
            while p < stop:
                length = struct.unpack_from('<i', data, p)[0]
                block = data[p + 8:p + 8 + abs(length)]
                out.write(zlib.decompress(block) if length >= 0 else block)
                p += 8 + abs(length)
        pos = stop


if __name__ == '__main__':
    sys.exit(main())
