#!/usr/bin/env python3
"""Start-up time of frameweld-convert: a candidate build against a reference build, same run.

    bench/cli/startup_bench.py REFERENCE CANDIDATE [--runs N] [--swf MOVIE] [--avi VIDEO]

Times three commands with each program: `--help`, and a one-frame conversion (`--end 1f`, to GIF)
of a small movie and of a short AVI (made with ffmpeg when none is given). The two programs take
turns, so a machine whose load changes during the run slows both alike. Prints the median and the
fastest wall time of each and the ratio candidate / reference of both.
"""
import argparse
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_SWF = ROOT.parent / "shared" / "swf-samples" / "swfdec-1x1-jpeg-8" / "test.swf"


def make_avi(folder):
    """A 2-second 160x120 MJPEG AVI of ffmpeg's test pattern."""
    path = folder / "clip.avi"
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=160x120:rate=10", "-frames:v", "20", "-c:v", "mjpeg", str(path)],
                   check=True)
    return path


def seconds(command):
    began = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - began


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("reference")
    parser.add_argument("candidate")
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--swf", type=pathlib.Path, default=DEFAULT_SWF)
    parser.add_argument("--avi", type=pathlib.Path)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as temp:
        folder = pathlib.Path(temp)
        avi = args.avi or make_avi(folder)
        out = str(folder / "out.gif")
        cases = [
            ("--help", ["--help"]),
            ("one frame of a movie", [str(args.swf), out, "--end", "1f", "-q"]),
            ("one frame of an AVI", [str(avi), out, "--end", "1f", "-q"]),
        ]
        programs = [args.reference, args.candidate]
        print(f"{args.runs} runs each, taking turns; wall time in ms")
        print(f"{'case':24} {'reference':>19} {'candidate':>19} {'ratio':>15}")
        print(f"{'':24} {'median':>9} {'fastest':>9} {'median':>9} {'fastest':>9} "
              f"{'median':>7} {'fastest':>7}")
        for name, case_args in cases:
            times = [[], []]
            for program in programs:  # once each before timing: files into the page cache
                seconds([program] + case_args)
            for _ in range(args.runs):
                for which, program in enumerate(programs):
                    times[which].append(seconds([program] + case_args) * 1000)
            medians = [statistics.median(t) for t in times]
            fastest = [min(t) for t in times]
            print(f"{name:24} {medians[0]:9.1f} {fastest[0]:9.1f} {medians[1]:9.1f} "
                  f"{fastest[1]:9.1f} {medians[1] / medians[0]:7.3f} {fastest[1] / fastest[0]:7.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
