#!/usr/bin/env python3
"""Times whole processes in pairs: the program's command and its yardstick, alternating in one run, so a load
that comes and goes on a shared machine falls on both sides alike.

    bench/paired.py RUNS LABEL [--before SHELL-COMMAND] -- PROGRAM ARGS... -- YARDSTICK ARGS...

A side whose first word is <FILE reads FILE as its standard input. --before runs its shell command, untimed,
before every run of either side (to put back a database an import has written to, for example).

Each process is started directly (posix_spawn, output to /dev/null) and timed from its start to its exit, so no
shell or helper process adds its own start-up to either side. Prints the medians of the wall time and of the CPU
time (user and system, which a loaded machine inflates less), their ratios, the 90th percentile of the ratios
of the runs taken in pairs, the program's peak resident memory and the load average at the time; the first run of each side only warms the caches.
"""
import os
import statistics
import subprocess
import sys
import time


def run_once(argv, devnull, before):
    if before:
        subprocess.run(before, shell=True, check=True)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 1)]
    stdin = None
    if argv[0].startswith("<"):
        stdin = os.open(argv[0][1:], os.O_RDONLY)
        actions.append((os.POSIX_SPAWN_DUP2, stdin, 0))
        argv = argv[1:]
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if stdin is not None:
        os.close(stdin)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed with status {os.waitstatus_to_exitcode(status)}")
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    args = sys.argv[1:]
    runs, label = int(args[0]), args[1]
    rest = args[2:]
    before = None
    if rest[:1] == ["--before"]:
        before, rest = rest[1], rest[2:]
    if rest[:1] != ["--"] or "--" not in rest[1:]:
        sys.exit(__doc__)
    split = rest.index("--", 1)
    program, yardstick = rest[1:split], rest[split + 1:]
    devnull = os.open(os.devnull, os.O_WRONLY)
    run_once(program, devnull, before)
    if yardstick:
        run_once(yardstick, devnull, before)
    ours, ours_cpu, theirs, theirs_cpu, peak = [], [], [], [], 0
    for _ in range(runs):
        t, cpu, rss = run_once(program, devnull, before)
        ours.append(t)
        ours_cpu.append(cpu)
        peak = max(peak, rss)
        if yardstick:
            t, cpu, _ = run_once(yardstick, devnull, before)
            theirs.append(t)
            theirs_cpu.append(cpu)
    load = os.getloadavg()[0]
    a, a_cpu = statistics.median(ours), statistics.median(ours_cpu)
    line = f"{label:<36} {a * 1000:8.1f} ms (cpu {a_cpu * 1000:7.1f})  {peak / 1024:6.1f} MiB"
    if theirs:
        b, b_cpu = statistics.median(theirs), statistics.median(theirs_cpu)
        line += f"  yardstick {b * 1000:7.1f} ms (cpu {b_cpu * 1000:6.1f})  ratio {a / b:5.2f}x (cpu {a_cpu / b_cpu:5.2f}x)"
        # The slow runs: the 90th percentile of the ratios of the runs taken in pairs.
        pairs = sorted(x / y for x, y in zip(ours, theirs))
        line += f"  p90 {pairs[min(len(pairs) - 1, (9 * len(pairs)) // 10)]:5.2f}x"
    print(f"{line}  (median of {runs}, load {load:.1f})")


if __name__ == "__main__":
    main()
