#!/usr/bin/env python3
"""Measures the optimized programs of a build folder.

parlour plays a 1000-turn session (two scoops of flavour 3 each turn) with its
output going to /dev/null. Its CPU time is compared with the floor: replay
writing the same output in the same pieces, one write call for each line and
for each prompt, as parlour must send them, and doing nothing else. The
difference, per output line, is parlour's own work. Write calls are counted
with strace on a shorter session of the same turns. memprobe runs once up to
its pause. Prints figures only; builds nothing and fails on no figure. Linux
only.

    python3 bench/run.py [BUILD_DIR]      (default: build/release)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TURNS = 1000
STRACE_TURNS = 300
RUNS = 15

# Where parlour sends a piece of its output: at each line end, and after each
# prompt, which must be visible before the answer is read.
PIECE_END = re.compile(rb"(?<=\n)|(?<=\?: )|(?<=\(numer\): )|(?<=nie\(0\))")


def progress(text):
    print(text, file=sys.stderr, flush=True)


def run(command, stdin_path, stdout_path=os.devnull):
    """Runs command to its end; returns the CPU seconds it took."""
    with open(stdin_path, "rb") as stdin, open(stdout_path, "wb") as stdout:
        child = subprocess.Popen(command, stdin=stdin, stdout=stdout)
        _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed: {status}")
    return usage.ru_utime + usage.ru_stime


def best_cpu(*runs):
    """The least CPU time of each (command, stdin) over RUNS rounds; the runs
    take turns, first one first, then the other, so that both see the machine
    in the same state."""
    times = [[] for _ in runs]
    for round_ in range(1, RUNS + 1):
        order = list(zip(times, runs))
        for measured, (command, stdin_path) in order if round_ % 2 else reversed(order):
            measured.append(run(command, stdin_path))
        progress(f"  round {round_} of {RUNS}: "
                 + ", ".join(f"{os.path.basename(c[0])} {t[-1]:.3f} s" for t, (c, _) in zip(times, runs)))
    return [min(measured) for measured in times]


def write_calls(command, stdin_path, work):
    """Counts the write calls of one run with strace, or None without it."""
    if shutil.which("strace") is None:
        return None
    summary = os.path.join(work, "strace.txt")
    with open(stdin_path, "rb") as stdin, open(os.devnull, "wb") as stdout:
        subprocess.run(["strace", "-f", "-c", "-e", "trace=write", "-o", summary] + command,
                       stdin=stdin, stdout=stdout, check=True)
    with open(summary) as lines:
        for line in lines:
            fields = line.split()
            if fields and fields[-1] == "write":
                return int(fields[3])
    sys.exit(f"strace counted no write calls of {command[0]}")


def play(parlour, work, turns):
    """Writes a session of turns and plays it once; returns its input, its
    output cut into pieces for the floor, and the number of output lines."""
    session = os.path.join(work, f"{turns}.in")
    with open(session, "w") as f:
        f.write("2 3 3 0\n" * (turns - 1) + "2 3 3 1\n")
    output = os.path.join(work, f"{turns}.out")
    run([parlour], session, output)
    with open(output, "rb") as f:
        text = f.read()
    pieces = os.path.join(work, f"{turns}.pieces")
    with open(pieces, "wb") as f:
        f.write(b"\0".join(piece for piece in PIECE_END.split(text) if piece))
    return session, pieces, text.count(b"\n")


def probe(memprobe):
    """Runs memprobe up to its pause; returns (seconds to the pause, peak RSS in KiB).

    The peak is read from /proc while the program waits, so it is the
    program's own and not that of the process it was started from."""
    start = time.monotonic()
    child = subprocess.Popen([memprobe], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    report = b""
    while not report.endswith(b". . . "):
        chunk = os.read(child.stdout.fileno(), 4096)
        if not chunk:
            sys.exit(f"{memprobe} ended before its pause:\n{report.decode()}")
        report += chunk
    wall = time.monotonic() - start
    with open(f"/proc/{child.pid}/status") as status:
        rss = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
    child.communicate(b"x")
    return wall, rss


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    parlour = os.path.join(build, "parlour", "parlour")
    memprobe = os.path.join(build, "memprobe", "memprobe")
    replay = os.path.join(build, "bench", "replay")
    for program in (parlour, memprobe, replay):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} not found: build the release preset first")

    with tempfile.TemporaryDirectory() as work:
        progress(f"parlour: {TURNS}-turn session against the floor, {RUNS} rounds of one run each")
        session, pieces, lines = play(parlour, work, TURNS)
        parlour_cpu, floor_cpu = best_cpu(([parlour], session), ([replay, pieces], os.devnull))

        progress(f"parlour: counting write calls with strace, {STRACE_TURNS} turns")
        short_session, short_pieces, short_lines = play(parlour, work, STRACE_TURNS)
        writes = write_calls([parlour], short_session, work)
        floor_writes = write_calls([replay, short_pieces], os.devnull, work)

        print(f"parlour, {TURNS}-turn session, best of {RUNS} runs:")
        print(f"  output lines:          {lines}")
        print(f"  CPU time:              {parlour_cpu:.3f} s")
        print(f"  floor, same writes:    {floor_cpu:.3f} s")
        print(f"  ratio to the floor:    {parlour_cpu / floor_cpu:.3f}")
        print(f"  above the floor:       {(parlour_cpu - floor_cpu) / lines * 1e9:.0f} ns per line")
        if writes is None:
            print("  write calls:           (strace not found)")
        else:
            print(f"  write calls:           {writes / short_lines:.3f} per line, {writes} against the"
                  f" floor's {floor_writes} ({STRACE_TURNS} turns, {short_lines} lines)")

    progress("memprobe: up to its pause")
    wall, rss = probe(memprobe)
    print("memprobe, up to its pause:")
    print(f"  run time:              {wall:.3f} s")
    print(f"  peak resident memory:  {rss} KiB")


if __name__ == "__main__":
    main()
