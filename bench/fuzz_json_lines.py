#!/usr/bin/env python3
"""A short fuzz run of the JSON-lines face of `plixa-erp call`.

Feeds one process a stream of hostile lines (deep nesting, broken JSON, odd types, invalid UTF-8, huge
numbers, random bytes, mutated valid requests) and checks that it answers every line with exactly one
{"ok": ...} or {"error": ...} line and exits 0. Run it against the sanitizer build, where a crash or a
sanitizer report fails it:

    bench/fuzz_json_lines.py build/debug/plixa-erp [--lines N] [--seed S]
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

COMMANDS = ["list_customers", "create_customer", "get_customer_detail", "create_part", "create_manual_je",
            "save_export_file", "open_file", "list_users", "no_such_command", ""]


def atom(rng):
    return rng.choice([None, True, False, 0, -1, 1e308, -1e308, 2**63, -(2**64), 0.1, "", "x" * rng.randint(0, 300),
                       "\u0000", "\ud7ff", "=cmd", "../../etc/passwd", "mailto:a@b?attach=/x", [], {}])


def value(rng, depth=0):
    if depth > 6 or rng.random() < 0.4:
        return atom(rng)
    if rng.random() < 0.5:
        return [value(rng, depth + 1) for _ in range(rng.randint(0, 4))]
    return {rng.choice(["input", "id", "path", "data", "lines", "name", "x"]): value(rng, depth + 1)
            for _ in range(rng.randint(0, 4))}


def line(rng):
    kind = rng.randrange(8)
    if kind == 0:
        d = rng.choice([63, 64, 65, 1000, 100000])
        return (rng.choice("[{") * d).encode()
    if kind == 1:
        d = rng.choice([60, 64, 65, 5000])
        return ('{"command":"list_customers","args":{"x":' + "[" * d + "]" * d + "}}").encode()
    if kind == 2:
        return bytes(rng.randrange(256) for _ in range(rng.randint(1, 200))).replace(b"\n", b" ")
    if kind == 3:
        good = json.dumps({"command": rng.choice(COMMANDS), "args": value(rng)})
        cut = rng.randint(0, len(good))
        return good[:cut].encode()
    if kind == 4:
        good = bytearray(json.dumps({"command": rng.choice(COMMANDS), "args": value(rng)}).encode())
        for _ in range(rng.randint(1, 5)):
            good[rng.randrange(len(good))] = rng.randrange(32, 256)
        return bytes(good).replace(b"\n", b" ")
    if kind == 5:
        return json.dumps(value(rng)).encode()
    return json.dumps({"command": rng.choice(COMMANDS), "args": value(rng)}).encode()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--lines", type=int, default=2000)
    ap.add_argument("--seed", type=int, default=None)
    a = ap.parse_args()
    seed = a.seed if a.seed is not None else random.randrange(2**32)
    rng = random.Random(seed)
    sent = [line(rng) for _ in range(a.lines)]
    # Blank lines get no answer; count only the others.
    expected = sum(1 for s in sent if s.strip(b" \t\r"))
    with tempfile.TemporaryDirectory() as data:
        env = dict(os.environ, PLIXA_DATA_DIR=data, ASAN_OPTIONS="detect_leaks=0:abort_on_error=1")
        env.pop("BROWSER", None)
        env["PATH"] = "/nonexistent"  # nothing the fuzz reaches may start a program
        p = subprocess.run([a.binary, "call"], input=b"\n".join(sent) + b"\n", env=env, capture_output=True, timeout=600)
    out = p.stdout.decode("utf-8", "replace").splitlines()
    problems = []
    if p.returncode != 0:
        problems.append(f"exit status {p.returncode}\n{p.stderr.decode('utf-8', 'replace')[-4000:]}")
    if len(out) != expected:
        problems.append(f"{len(out)} answers for {expected} lines")
    for i, text in enumerate(out):
        try:
            reply = json.loads(text)
            assert isinstance(reply, dict) and len(reply) == 1 and ("ok" in reply or "error" in reply)
        except Exception:
            problems.append(f"answer {i} is not one ok/error object: {text[:200]}")
            break
    if problems:
        print(f"fuzz_json_lines: FAILED (seed {seed})", *problems, sep="\n", file=sys.stderr)
        return 1
    print(f"fuzz_json_lines: {expected} lines answered (seed {seed})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
