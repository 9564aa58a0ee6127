#!/usr/bin/env python3
"""The one timing table of the benchmarks on one large book.

    python3 bench/perf_table.py [--build build/perf] [--out docs/performance.md]

Generates the five-year book once with build/bench/orvo-bookgen (kept under
<build>/bench/perf-book/<key>/, the key taken from the generator's options,
the generator program and the delivered database, so a changed schema or
generator makes a new book), runs every benchmark program of build/bench on
a copy of that same book with Google Benchmark's JSON output, and writes one
table: each call through the dispatch beside the bare SQLite work on the same
file, their ratio, the aim for that kind of call and whether it is met. Each
figure is the median of several repetitions with their spread (the fastest
and the slowest) beside it, and a row is met when its median meets its aim.
The table also times the calls SQLite's page memory bears on with each choice
of ORVO_PAGE_MEMORY in turn, round after round (the comparison that decides
which one the program keeps).
"""

import argparse
import datetime
import hashlib
import json
import os
import platform
import shutil
import subprocess
import sys
import time
from pathlib import Path

# The book: five years, 5,000 products, 2,000 customers, a million sales
# lines and the other documents in proportion.
BOOK_OPTIONS = [
    ("--years", 5), ("--products", 5000), ("--customers", 2000), ("--suppliers", 2000),
    ("--employees", 100), ("--seed", 20240601),
    ("--purchase-lines", 400000), ("--return-lines", 20000), ("--paid-later", 95), ("--rebates", 4000),
    ("--transfer-lines", 50000), ("--adjustment-lines", 20000),
    ("--input-invoice-lines", 200000), ("--output-invoice-lines", 200000), ("--tax-payments", 2000),
    ("--sales-lines", 1000000), ("--sales-return-lines", 20000), ("--flow-lines", 200000),
    ("--receipts", 100000), ("--receivable-adjustments", 10000),
    ("--expense-vouchers", 60000), ("--other-incomes", 15000), ("--fund-transfers", 6000),
    ("--accounting-vouchers", 3000), ("--salary-months", 60), ("--accrual-rules", 12),
    ("--opening-months", 2),
]

# A book of the same base data and rules and no documents: the saves that
# must not grow with the book are timed on it too, beside the same saves on
# the five-year book.
DOCUMENT_COUNTS = {"--purchase-lines", "--return-lines", "--rebates", "--transfer-lines", "--adjustment-lines",
                   "--input-invoice-lines", "--output-invoice-lines", "--tax-payments", "--sales-lines",
                   "--sales-return-lines", "--flow-lines", "--receipts", "--receivable-adjustments",
                   "--expense-vouchers", "--other-incomes", "--fund-transfers", "--accounting-vouchers",
                   "--salary-months", "--opening-months"}
BASE_BOOK_OPTIONS = [(o, 0 if o in DOCUMENT_COUNTS else v) for o, v in BOOK_OPTIONS]
BASE_BOOK_RUNS = {"sales_bench": "AddSale"}  # program: the benchmarks it runs on that book too
BASE_BOOK_NOTE = " (book of base data only)"

# The benchmark programs in the order of the table, with the area each
# covers. rule_engine_bench writes its own year of sales into a book without
# any and so cannot run on this one; backup_bench times no page call.
BENCHES = [
    ("basedata_bench", "Base data"),
    ("purchase_bench", "Purchases"),
    ("purchase_returns_bench", "Purchase returns and payments"),
    ("analysis_bench", "Purchase analyses"),
    ("stock_bench", "Stock"),
    ("invoice_bench", "Invoices"),
    ("tax_bench", "Tax ledger"),
    ("sales_bench", "Sales"),
    ("sales_analyses_bench", "Sales analyses"),
    ("trend_bench", "Sales trends"),
    ("customer_accounts_bench", "Customer accounts"),
    ("receivables_bench", "Receivables"),
    ("finance_documents_bench", "Finance documents"),
    ("funds_bench", "Fund, tax and accrual ledgers"),
    ("accruals_bench", "Accruals and commissions"),
    ("payroll_bench", "Payroll"),
    ("profit_bench", "Profit analyses"),
    ("statements_bench", "Statements and balance sheet"),
    ("list_pages_bench", "Further lists"),
    ("document_forms_bench", "Document forms and base-data pages"),
    ("more_analyses_bench", "Further analyses and reports"),
    ("cost_bench", "Monthly cost recomputation"),
    ("first_read_bench", "First reads after a change"),
    ("busy_read_bench", "Reads while the cost thread works"),
]

# Programs that time each call once on a fresh copy of the book, and so run
# longer than the others: the seconds each may take.
TIMEOUTS = {"first_read_bench": 3 * 3600, "busy_read_bench": 5 * 3600, "cost_bench": 3600}

# Each timed call is repeated and shown as the median of its repetitions with
# their spread. Google Benchmark repeats a program's calls (each repetition
# at least MIN_TIME seconds of calls, after one untimed call); the programs
# of REPEATED_INSIDE repeat each timing themselves (ORVO_BENCH_REPEATS), a
# fresh change before each repeat. A program of FEWER_REPETITIONS runs calls
# of seconds each (a full cost run takes some 20 to 30 s) and repeats fewer
# times, so that the whole table stays near an hour.
REPETITIONS = 5
FEWER_REPETITIONS = {"cost_bench": 3}
REPEATED_INSIDE = {"first_read_bench", "busy_read_bench"}
MIN_TIME = "0.1"
# A bare statement that no longer does the call's work says so in its label,
# which the table then shows beside the call.
BARE_DIFFERS = "bare differs: "

# Programs whose rows are a first read (the timed call, manual time) beside
# the steady read of the same call (the counter steady_ms of the same run),
# not a dispatch beside its bare statements: their columns' titles.
FIRST_READS = {"first_read_bench": ("first read", "steady read")}

# Programs whose rows are reads made while the cost thread works on a change
# ("Read/<report>/<at once|1 s after>/after <change>": the median read, with
# the counters worst_ms, failures, repeats, idle_s and steady_ms), the
# thread's time to idle after each change ("Idle/after <change>": the
# median, with worst_ms) and the book's size ("Book/size": bytes). They have
# a section of their own.
BUSY_READS = {"busy_read_bench"}
READ_AIM_MS = 1000
# The thread's time to idle after a change: the changes with an aim.
IDLE_AIMS_MS = {"a sale today": 1000, "a sales line edited two years back": 3000,
                "a sale today on a day of 5 times the usual sales": 1000}
BOOK_AIM_BYTES = 4e9

# The comparison of where SQLite keeps its pages (ORVO_PAGE_MEMORY, read as a
# program starts): the calls it bears on, each program run with each choice
# in turn, the order turned round from one round to the next, so that a
# slower stretch of a shared machine falls on every choice alike. Each
# program: the Google Benchmark filter of its calls.
PAGE_MEMORY_CHOICES = ["none", "sqlite"]
PAGE_MEMORY_DEFAULT = "none"
PAGE_MEMORY_RUNS = [
    ("busy_read_bench", "Idle/after a sale today/|/at once/after a sale today/"),
    ("sales_bench", "^AddSale"),
    ("profit_bench", "/book/"),
]
PAGE_MEMORY_ROUNDS = 3
PAGE_MEMORY_REPETITIONS = 3

# Timed calls whose names do not end in "/dispatch" and their bare partner.
SPECIAL_PAIRS = {
    "basedata_bench": {
        "ProductList": ("ProductList/dispatch", "ProductList/read"),
        "AfterProductEdit/dictionary": ("AfterProductEdit/dictionary", "AfterEdit/bare"),
        "AfterProductEdit/two lists": ("AfterProductEdit/two lists", "AfterEdit/bare"),
        "AfterCustomerEdit/three lists": ("AfterCustomerEdit/three lists", "AfterEdit/bare"),
    },
    "cost_bench": {
        "BackDated/one month/run": ("BackDated/one month/run", "Bare/from a month back"),
        "BackDated/one month/thread": ("BackDated/one month/thread", "Bare/from a month back"),
        "FullRun/empty table/run": ("FullRun/empty table/run", "Bare/all movements"),
        "FullRun/stored costs/run": ("FullRun/stored costs/run", "Bare/all movements"),
        "FullRun/stored costs/thread": ("FullRun/stored costs/thread", "Bare/all movements"),
    },
}

# The kind of each timed call, which sets its aim: a list page, a document's
# form or a base-data page, an analysis or report, the balance sheet, a save,
# a save of a hundred lines, a back-dated recost, or none.
SAVES = {"AddReceipt30", "AddSale10", "AddCustomer", "EditCustomer", "AddProduct", "EditProduct"}
# A hundred-line sale's bare statements alone take about 18 ms on the
# five-year book, so its aim is a ratio to them rather than 10 ms.
LONG_SAVES = {"AddSale100"}
LONG_SAVE_RATIO = 1.5
NO_AIM = {"NextNumber", "AfterProductEdit/dictionary", "AfterProductEdit/two lists",
          "AfterCustomerEdit/three lists", "FullRun/empty table/run", "FullRun/stored costs/run",
          "FullRun/stored costs/thread"}
PAGE_WORDS = {"first", "middle", "last"}
LIST_CALLS = {"ProductList", "OpenItems"}
# A list that answers this fast meets its aim whatever its ratio: a page of a
# dozen rules answers in about 0.1 ms, where the dispatch's fixed cost
# (request, rights, reply) outweighs a bare query of a few microseconds.
LIST_FLOOR_MS = 0.5

AIMS = {
    "list": f"< 50 ms and ≤ 3× bare, or < {LIST_FLOOR_MS:g} ms",
    "form": "< 50 ms",
    "report": "< 1 s",
    "sheet": "< 3 s",
    "save": "< 10 ms",
    "long save": f"≤ {LONG_SAVE_RATIO:g}× bare",
    "recost": "< 2 s",
    "none": "—",
}


def kind_of(bench, what):
    if bench in FIRST_READS:
        # A first read has the aim of the report's steady read, the balance
        # sheet's too: under 1 s.
        return "report"
    if what in NO_AIM:
        return "none"
    if what in SAVES:
        return "save"
    if what in LONG_SAVES:
        return "long save"
    if what.startswith("BackDated/"):
        return "recost"
    if what.startswith("BalanceSheet/"):
        return "sheet"
    parts = what.split("/")
    if parts[0] in ("Form", "BaseData") and not any(p in PAGE_WORDS for p in parts[1:]):
        return "form"
    if what in LIST_CALLS or any(p in PAGE_WORDS for p in parts[1:]) or "Page" in parts[0] \
            or (bench == "stock_bench" and parts[0] == "Ledger"):
        return "list"
    return "report"


def verdict(kind, dispatch_ms, ratio):
    if kind == "none" or dispatch_ms is None:
        return "—"
    if kind == "long save":
        met = ratio is not None and ratio <= LONG_SAVE_RATIO
    elif kind == "list":
        met = dispatch_ms < LIST_FLOOR_MS or (dispatch_ms < 50 and (ratio is None or ratio <= 3))
    else:
        limits = {"form": 50, "report": 1000, "sheet": 3000, "save": 10, "recost": 2000}
        met = dispatch_ms < limits[kind]
    return "met" if met else "**missed**"


def file_digest(path, h):
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)


def machine():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        kib = int(f.readline().split()[1])
    return model, os.cpu_count(), kib / (1024 * 1024)


def load_average():
    return " / ".join(f"{x:.2f}" for x in os.getloadavg())


def book_for(build, book_root, options=BOOK_OPTIONS):
    """The cached book for the options (generated when missing) and what its generation wrote."""
    bookgen = build / "bench" / "orvo-bookgen"
    delivered = build / "bin" / "delivered" / "erpdb.mdb"
    for needed in (bookgen, delivered):
        if not needed.exists():
            sys.exit(f"perf_table: {needed} is missing; build the targets first (see the README)")
    h = hashlib.sha256(repr(options).encode())
    file_digest(bookgen, h)
    file_digest(delivered, h)
    folder = book_root / h.hexdigest()[:16]
    book = folder / "data" / "erpdb.mdb"
    record = folder / "generation.json"
    if book.exists() and record.exists():
        print(f"book: {book} (cached)", flush=True)
        return book, json.loads(record.read_text()), False
    if book_root.exists():  # books of other options or programs are no longer wanted
        shutil.rmtree(book_root)
    args = [str(bookgen), "--out", str(book), "--force"]
    for option, value in options:
        args += [option, str(value)]
    print("generating the book:", " ".join(args[1:]), flush=True)
    start = time.monotonic()
    done = subprocess.run(args, capture_output=True, text=True)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"perf_table: orvo-bookgen failed:\n{done.stdout}\n{done.stderr}")
    print(done.stdout, flush=True)
    info = {"seconds": seconds, "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
            "load": load_average(), "output": done.stdout, "bytes": book.stat().st_size}
    record.write_text(json.dumps(info, indent=1))
    return book, info, True


# A fixed stretch of plain Python work, timed inside the process so that its
# start-up is not counted.
CPU_PROBE = "import time\nt = time.perf_counter()\ns = 0\nfor i in range(1500000): s += i\nprint(time.perf_counter() - t)"


def fastest_cpus(count):
    """The `count` CPUs this process may run on that a short stretch of plain work, run on each of them at
    once, finished soonest on, with every CPU's seconds: on a shared virtual machine some CPUs run the same
    work half as fast again as others, and which ones changes within minutes."""
    allowed = sorted(os.sched_getaffinity(0))
    probes = {}
    for cpu in allowed:
        probes[cpu] = subprocess.Popen([sys.executable, "-c", CPU_PROBE], stdout=subprocess.PIPE, text=True,
                                       preexec_fn=lambda cpu=cpu: os.sched_setaffinity(0, {cpu}))
    seconds = {cpu: float(probe.communicate()[0]) for cpu, probe in probes.items()}
    return sorted(sorted(allowed, key=lambda cpu: seconds[cpu])[:count]), seconds


def repetitions_of(bench):
    return min(FEWER_REPETITIONS.get(bench, REPETITIONS), REPETITIONS)


def run_bench(program, book, min_time, timeout, results, name=None, extra=(), cpus=0, repetitions=1,
              page_memory=None):
    """Runs one benchmark program on the book, keeping its JSON output and its console output in the
    results folder under the name (the program's by default), on the `cpus` fastest CPUs when that is
    not 0, each timing repeated `repetitions` times (by Google Benchmark, or by the program itself for
    one of REPEATED_INSIDE), with SQLite's page memory of that name when one is given; answers what
    read_results answers."""
    name = name or program.name
    out, log, status = results / f"{name}.json", results / f"{name}.log", results / f"{name}.status"
    for old in (out, log, status):
        old.unlink(missing_ok=True)
    args = [str(program), str(book), f"--benchmark_out={out}", "--benchmark_out_format=json",
            f"--benchmark_min_time={min_time}", *extra]
    env = dict(os.environ)
    if program.name in REPEATED_INSIDE:
        env["ORVO_BENCH_REPEATS"] = str(repetitions)
    elif repetitions > 1:
        args.append(f"--benchmark_repetitions={repetitions}")
    if page_memory:
        env["ORVO_PAGE_MEMORY"] = page_memory
    timeout = max(timeout, TIMEOUTS.get(program.name, 0))
    chosen, probe = fastest_cpus(cpus) if cpus else (None, {})
    start = time.monotonic()
    error = None
    try:
        done = subprocess.run(args, capture_output=True, text=True, timeout=timeout, env=env,
                              preexec_fn=(lambda: os.sched_setaffinity(0, chosen)) if chosen else None)
        log.write_text(done.stdout + "\n" + done.stderr)
        if done.returncode != 0:
            error = (done.stderr.strip() or done.stdout.strip())[-400:] or f"exit status {done.returncode}"
        elif "skipped" in done.stdout and not out.exists():
            error = done.stdout.strip()[-300:]
    except subprocess.TimeoutExpired:
        error = f"stopped after {timeout} s"
    status.write_text(json.dumps({"error": error, "seconds": time.monotonic() - start, "cpus": chosen,
                                  "probe": {str(cpu): round(sec, 3) for cpu, sec in probe.items()},
                                  "repetitions": repetitions, "page_memory": page_memory}))
    return read_results(results, name)


CHOSEN_CPUS = {}  # program: (the CPUs it ran on or None, each CPU's probe seconds)


REPEATED = {}  # program: the repetitions of its timings


def read_results(results, name):
    """(benchmarks of a program's kept JSON output, error text or None, seconds it ran). A run asked
    for a page memory that its output does not name is an error."""
    status = results / f"{name}.status"
    if not status.exists():
        return [], "not run", 0
    kept = json.loads(status.read_text())
    runs, error = [], kept["error"]
    CHOSEN_CPUS[name] = (kept.get("cpus"), kept.get("probe", {}))
    REPEATED[name] = kept.get("repetitions", 1)
    out = results / f"{name}.json"
    if out.exists():
        try:
            output = json.loads(out.read_text())
            runs = output["benchmarks"]
            used = output.get("context", {}).get("page_memory")
            if kept.get("page_memory") and used != kept["page_memory"]:
                error = (error + "; " if error else "") + \
                    f"ORVO_PAGE_MEMORY={kept['page_memory']} asked for, the run used {used}"
        except (ValueError, KeyError) as e:
            error = (error + "; " if error else "") + f"its JSON output cannot be read ({e})"
    return runs, error, kept["seconds"]


def untimed_lists(root):
    """Packages that answer GetList and that no benchmark loads: (code, title), by code."""
    import re
    named = set()
    for source in (root / "bench").glob("*.cpp"):
        named |= set(re.findall(r'"Plug_([A-Za-z0-9_]+)"', source.read_text()))
    untimed = []
    for cmake in sorted((root / "modules").glob("*/*/CMakeLists.txt")):
        found = re.search(r"orvo_add_plugin\(([A-Za-z0-9_]+)", cmake.read_text())
        if not found or found.group(1) in named:
            continue
        text = "".join(f.read_text(errors="replace") for f in cmake.parent.glob("*.cpp"))
        if "GetList(" in text:
            title = re.search(r'\.title = "([^"]*)"', text)
            untimed.append((found.group(1), title.group(1) if title else ""))
    return sorted(untimed)


def milliseconds(run):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * scale


class Timing:
    """A timed call's repetitions: their median, and their spread from the fastest to the slowest."""

    def __init__(self, samples, fastest=None, slowest=None):
        ordered = sorted(samples)
        n = len(ordered)
        self.values = ordered
        self.samples = n
        self.median = ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2
        self.fastest = min(ordered[0], fastest) if fastest is not None else ordered[0]
        self.slowest = max(ordered[-1], slowest) if slowest is not None else ordered[-1]

    @staticmethod
    def of_repeats(run):
        """A run that repeated its timing itself: its time the median, the counters best_ms and
        worst_ms the spread."""
        median = milliseconds(run)
        return Timing([median], run.get("best_ms", median), run.get("worst_ms", median))

    @staticmethod
    def pooled(timings):
        """The timings of several runs of one call as one."""
        return Timing([v for t in timings for v in t.values], min(t.fastest for t in timings),
                      max(t.slowest for t in timings))


def run_name(run):
    return run["name"].split("/iterations:")[0].split("/min_time:")[0].split("/manual_time")[0]


def rows_of(bench, runs):
    """One row per timed call: (what, dispatch Timing or None, bare Timing or None, note); for a
    program of FIRST_READS, (what, first read Timing, steady read Timing, note). The note is the call's
    label, after the bare's when that says the bare differs from the call."""
    if bench in FIRST_READS:
        rows = []
        for run in runs:
            if run.get("run_type", "iteration") != "iteration":
                continue
            name = run_name(run)
            if run.get("error_occurred"):
                rows.append((name, None, None, "error: " + run.get("error_message", "?")[:120]))
            else:
                steady = run.get("steady_ms")
                rows.append((name, Timing.of_repeats(run), None if steady is None else Timing([steady]),
                             run.get("label", "")))
        return rows
    samples, notes = {}, {}
    for run in runs:  # each repetition of a call is one run of its name
        if run.get("run_type", "iteration") != "iteration":
            continue
        name = run_name(run)
        if run.get("error_occurred"):
            notes[name] = "error: " + run.get("error_message", "?")[:120]
            samples[name] = None
        elif name not in samples or samples[name] is not None:
            samples.setdefault(name, []).append(milliseconds(run))
            notes[name] = run.get("label", "")
    times = {name: Timing(values) if values else None for name, values in samples.items()}
    pairs = dict(SPECIAL_PAIRS.get(bench, {}))
    for name in times:
        if name.endswith("/dispatch"):
            what = name[: -len("/dispatch")]
            pairs.setdefault(what, (name, what + "/bare"))
    rows = []
    for name in times:  # in the order the program ran them
        for what, (dispatch, bare) in pairs.items():
            if dispatch == name:
                note = notes.get(dispatch, "")
                if notes.get(bare, "").startswith(BARE_DIFFERS):
                    note = notes[bare] + ("; " + note if note else "")
                rows.append((what, times.get(dispatch), times.get(bare), note))
    return rows


def fmt_ms(ms):
    if ms is None:
        return "—"
    return f"{ms:.0f} ms" if ms >= 100 else f"{ms:.1f} ms" if ms >= 1 else f"{ms:.3f} ms"


def fmt_number(ms):
    """A time in the unit of fmt_ms, without it."""
    return fmt_ms(ms)[:-3]


def fmt_timing(timing):
    """The median, and the fastest and slowest repetition beside it."""
    if timing is None:
        return "—"
    if timing.samples == 1 and timing.fastest == timing.slowest:
        return fmt_ms(timing.median)
    return f"{fmt_ms(timing.median)} ({fmt_number(timing.fastest)}–{fmt_number(timing.slowest)})"


def median_of(timing):
    return None if timing is None else timing.median


def failure_text(label):
    """A failed read's label ("failed: " and the start of its reply) with the reply's message readable."""
    text = label[len("failed: "):] if label.startswith("failed: ") else label
    try:
        reply = json.loads(text)
        return f"ReturnCode {reply.get('ReturnCode')}: {reply.get('MSG', '')}"
    except (ValueError, AttributeError):
        return text


def busy_section(runs, tally):
    """The body of the section of a BUSY_READS program: the book's size, the thread's time to idle per
    change and the reads at once and 1 s after each change, per report; each row met or missed (counted
    in tally)."""
    def judged(met):
        state = "met" if met else "**missed**"
        tally[state] += 1
        return state

    def cell(text):
        return str(text).replace("|", "/").replace("\n", " ")

    def idle_aim(aim):
        return f"< {aim / 1000:g} s" if aim else "—"

    size, idle, reads = [], [], {}
    for run in runs:
        if run.get("run_type", "iteration") != "iteration":
            continue
        name = run_name(run)
        error = run.get("error_message", "?")[:160] if run.get("error_occurred") else None
        if name == "Book/size":
            if error:
                size.append(f"| book file | — | < {BOOK_AIM_BYTES / 1e9:.0f} GB | {judged(False)} | error: {cell(error)} |")
            else:
                size.append(f"| book file | {run['bytes'] / 1e9:.2f} GB ({run['bytes'] / 2**30:.2f} GiB) | "
                            f"< {BOOK_AIM_BYTES / 1e9:.0f} GB | {judged(run['bytes'] < BOOK_AIM_BYTES)} | |")
        elif name.startswith("Idle/after "):
            change = name[len("Idle/after "):]
            aim = IDLE_AIMS_MS.get(change)
            if error:
                idle.append(f"| {change} | — | {idle_aim(aim)} | {judged(False)} | "
                            f"error: {cell(error)} |")
                continue
            timing = Timing.of_repeats(run)
            state = judged(timing.median < aim) if aim else "—"
            idle.append(f"| {change} | {fmt_timing(timing)} | {idle_aim(aim)} | {state} | |")
        elif name.startswith("Read/"):
            _, report, when, after = name.split("/", 3)
            change = after[len("after "):]
            key = (report, change)
            reads.setdefault(key, {})
            reads[key][when] = (None, error) if error else (run, None)
    lines = []
    if size:
        lines += ["", "The book in use's file (its pages by table and index: the program's console output).", "",
                  "| | size | aim | met? | |", "|---|---:|---|---|---|", *size]
    if idle:
        lines += ["", "The cost thread's time to idle from the change's save returning (no run or catching up",
                  "under way, no request pending), with no read meanwhile; the median of the repeats (each after a",
                  "fresh change) with the fastest and the slowest; met when the median meets the aim.", "",
                  "| change | median (fastest–slowest) | aim | met? | |", "|---|---:|---|---|---|", *idle]
    if reads:
        lines += ["", "Each report read at once after the change's save returns and 1 s after it, each time after",
                  "a fresh change of that kind; the median of the repeats with the fastest and the slowest, the",
                  "reads that answered a failure, the steady read with the thread idle, and the median time until",
                  "the thread was idle (the read running meanwhile). Aim: the median read under "
                  f"{READ_AIM_MS / 1000:.0f} s, none a failure.", "",
                  "| report | after | at once | 1 s after | failed | steady read | thread idle | met? |",
                  "|---|---|---:|---:|---|---:|---:|---|"]
        for (report, change), timings in reads.items():
            columns, failed, repeats, notes, met, steady, idle_s = [], 0, 0, [], True, None, []
            for when in ("at once", "1 s after"):
                run, error = timings.get(when, (None, "not run"))
                if error:
                    columns.append("—")
                    notes.append(f"{when}: error: {cell(error)}")
                    met = False
                    continue
                timing = Timing.of_repeats(run)
                columns.append(fmt_timing(timing))
                failed += int(run.get("failures", 0))
                repeats += int(run.get("repeats", 0))
                if run.get("failures"):
                    notes.append(f"{when}: {cell(failure_text(run.get('label', '')))}")
                met = met and timing.median < READ_AIM_MS and not run.get("failures")
                if steady is None:
                    steady = run.get("steady_ms")
                idle_s.append(run.get("idle_s"))
            failures = f"**{failed} of {repeats}**" if failed else f"0 of {repeats}"
            if notes:
                failures += " (" + "; ".join(notes) + ")"
            idle_text = " / ".join("—" if s is None else f"{s:.1f} s" for s in idle_s)
            lines.append(f"| {report} | {change} | {columns[0]} | {columns[1]} | {failures} | {fmt_ms(steady)} | "
                         f"{idle_text} | {judged(met)} |")
    return lines


def compared_rows(bench, runs):
    """The timings of a run of the page memory comparison: (row, Timing) in the order the program ran
    them; the calls through the dispatch, the thread's time to idle and the reads beside it."""
    if bench in BUSY_READS:
        rows = []
        for run in runs:
            if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
                continue
            name = run_name(run)
            if name.startswith("Idle/after "):
                rows.append((f"the thread idle after {name[len('Idle/after '):]}", Timing.of_repeats(run)))
            elif name.startswith("Read/"):
                _, report, when, after = name.split("/", 3)
                rows.append((f"{report} read {when} {after}", Timing.of_repeats(run)))
        return rows
    return [(f"{what} through the dispatch", dispatch) for what, dispatch, _, _ in rows_of(bench, runs) if dispatch]


def page_memory_section(build, book, args, results):
    """The comparison of SQLite's page memories: each program of PAGE_MEMORY_RUNS run with each choice,
    round after round (or the runs kept, with --reuse). Answers the section's lines, the errors and the
    seconds the runs took."""
    rounds, count = args.page_memory_rounds, len(PAGE_MEMORY_CHOICES)
    samples, errors, seconds = {}, [], 0  # samples: row -> choice -> [Timing]
    for r in range(rounds):
        for choice in PAGE_MEMORY_CHOICES[r % count:] + PAGE_MEMORY_CHOICES[:r % count]:
            for bench, calls in PAGE_MEMORY_RUNS:
                name = f"{bench}-page-{choice}-{r + 1}"
                program = build / "bench" / bench
                if args.reuse:
                    runs, error, took = read_results(results, name)
                elif not program.exists():
                    errors.append(f"{name}: not built")
                    continue
                else:
                    print(f"{name} ...", flush=True)
                    runs, error, took = run_bench(program, book, args.min_time, args.timeout, results, name,
                                                  [f"--benchmark_filter={calls}"], cpus=args.fastest_cpus,
                                                  repetitions=PAGE_MEMORY_REPETITIONS, page_memory=choice)
                    print(f"{name}: {len(runs)} timings in {took:.0f} s" + (f"; {error}" if error else ""),
                          flush=True)
                seconds += took
                if error:
                    errors.append(f"{name}: {error}".replace("\n", " "))
                for row, timing in compared_rows(bench, runs):
                    samples.setdefault(row, {}).setdefault(choice, []).append(timing)
    if not samples:
        return [], errors, seconds

    def against(own, other, name):
        if own is None or other is None:
            return f"{name}: —"
        if own.median < other.fastest:
            return f"{name}: faster beyond its spread"
        if other.median < own.fastest:
            return f"{name}: slower beyond its spread"
        return f"{name}: within its spread"

    others = [c for c in PAGE_MEMORY_CHOICES if c != PAGE_MEMORY_DEFAULT]
    beyond = {c: 0 for c in others}
    rows = []
    for row, by_choice in samples.items():
        pooled = {c: Timing.pooled(by_choice[c]) if c in by_choice else None for c in PAGE_MEMORY_CHOICES}
        own = pooled[PAGE_MEMORY_DEFAULT]
        verdicts = [against(own, pooled[c], c) for c in others]
        for c, text in zip(others, verdicts):
            beyond[c] += text.endswith("faster beyond its spread")
        rows.append(f"| {row} | " + " | ".join(fmt_timing(pooled[c]) for c in PAGE_MEMORY_CHOICES) +
                    f" | {'; '.join(verdicts)} |")
    summary = "; ".join(f"than {c} in {beyond[c]} of {len(rows)} rows" for c in others)
    return ["", f"Where SQLite keeps the pages of its cache, chosen as a program starts (`ORVO_PAGE_MEMORY`): "
            "`none`, SQLite's allocator",
            "(the default); `sqlite`, SQLite's own page slots (`SQLITE_CONFIG_PAGECACHE`).",
            "Each program below ran with each choice in turn, "
            f"{rounds} rounds, the order turned round",
            "each round; each of its calls repeated "
            f"{PAGE_MEMORY_REPETITIONS} times a run (the thread and the reads: {PAGE_MEMORY_REPETITIONS} fresh "
            "sales a run, their median a",
            "sample). Each figure is the median of a choice's samples over the rounds, with the fastest and the "
            "slowest.",
            f"`{PAGE_MEMORY_DEFAULT}` is faster beyond the spread when its median is below the other's fastest "
            "sample, slower beyond it",
            "when the other's median is below its fastest. The page slots cost every process "
            "some 0.2 s at its start, which no call here times.",
            "Calls: " + "; ".join(f"`{b}` `--benchmark_filter={c}`" for b, c in PAGE_MEMORY_RUNS) + ".",
            "",
            f"**`{PAGE_MEMORY_DEFAULT}` faster beyond the spread {summary}.**",
            "",
            "| call | " + " | ".join(f"`{c}`" for c in PAGE_MEMORY_CHOICES) + f" | `{PAGE_MEMORY_DEFAULT}` against |",
            "|---|" + "---:|" * count + "---|", *rows], errors, seconds


def bring_forward(build, behind, results):
    """Opens a copy of a kept book of an earlier layout version as the program opens it (orvo-call's
    login, in a program folder of its own): the backup made before the upgrade, then each step. Answers
    the section's lines, an error text or None, and the seconds the open took; keeps what it measured in
    the results folder."""
    record = results / "bring_forward.json"
    if behind is not None:
        orvo_call = build / "bin" / "orvo-call"
        if not orvo_call.exists():
            return [], f"{orvo_call} is missing", 0
        folder = build / "bench" / "perf-forward"
        shutil.rmtree(folder, ignore_errors=True)
        (folder / "data").mkdir(parents=True)
        book = folder / "data" / "erpdb.mdb"
        shutil.copyfile(behind, book)
        with open(book, "rb") as f:  # written out, so the copy is not timed as the backup's reads
            os.fsync(f.fileno())
        before = book.stat().st_size
        print(f"bringing a copy of {behind} forward ...", flush=True)
        start = time.monotonic()
        lines = []
        done = subprocess.Popen([str(orvo_call), "--root", str(folder), "--login", "admin", "admin"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        for line in done.stderr:
            lines.append((time.monotonic() - start, line.strip()))
        out = done.stdout.read()
        status = done.wait()
        seconds = time.monotonic() - start
        backups = sorted((folder / "BackUP").glob("*")) if (folder / "BackUP").exists() else []
        kept = {"book": str(behind), "before": before, "after": book.stat().st_size, "seconds": seconds,
                "status": status, "stdout": out.strip(), "lines": lines,
                "backup": sum(b.stat().st_size for b in backups), "load": load_average()}
        record.write_text(json.dumps(kept, indent=1, ensure_ascii=False))
        shutil.rmtree(folder, ignore_errors=True)
    if not record.exists():
        return [], None, 0
    kept = json.loads(record.read_text())
    if kept["status"] != 0:
        text = " ".join(line for _, line in kept["lines"])[-300:] or kept["stdout"][-300:]
        return [], f"orvo-call ended with status {kept['status']}: {text}", kept["seconds"]
    # The backup runs until the first step's line; each step until the next line that is no step's.
    steps = [(t, line) for t, line in kept["lines"] if line.startswith("升级账簿：第")]
    def size(b):
        return f"{b / 1e9:.2f} GB" if b >= 1e9 else f"{b / 1e6:.1f} MB"

    rows = []
    if steps:
        rows.append(f"| the backup before the upgrade ({size(kept['backup'])} kept in BackUP/) | "
                    f"{steps[0][0]:.1f} s |")
        later = [t for t, line in kept["lines"]]
        for t, line in steps:
            following = [u for u in later if u > t]
            ends = following[0] if following else kept["seconds"]
            rows.append(f"| {line.split('步', 1)[1].strip()} | {ends - t:.1f} s |")
    rows.append(f"| in all, to the login | {kept['seconds']:.1f} s |")
    return ["", f"A copy of the book at an earlier layout version ({size(kept['before'])}; "
            f"{size(kept['after'])} after) opened by `orvo-call --login` in a program folder of its own,",
            "as the program opens it: the backup made before the upgrade, then each upgrade step; load "
            f"{kept['load']} at the end. No aim.", "",
            "| part of the open | time |", "|---|---:|", *rows], None, kept["seconds"]


def main():
    global REPETITIONS
    here = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=str(here / "build" / "perf"), help="the build folder (default: build/perf)")
    parser.add_argument("--out", default=str(here / "docs" / "performance.md"), help="the table to write")
    parser.add_argument("--book", help="a book file to use instead of the generated one")
    parser.add_argument("--min-time", default=MIN_TIME,
                        help="Google Benchmark's minimum time of a call's repetition, seconds")
    parser.add_argument("--repetitions", type=int, default=REPETITIONS,
                        help=f"repetitions of every timing (default {REPETITIONS}; "
                        + ", ".join(f"{b} {n}" for b, n in FEWER_REPETITIONS.items()) + " at most)")
    parser.add_argument("--page-memory-rounds", type=int, default=PAGE_MEMORY_ROUNDS, metavar="N",
                        help="rounds of the page memory comparison, each choice once a round (0: none; with "
                        "--only, only when it names page_memory)")
    parser.add_argument("--timeout", type=int, default=900, help="seconds one benchmark program may take")
    parser.add_argument("--only", help="comma-separated benchmark programs to run (a partial table)")
    parser.add_argument("--behind", help="a copy of the book at an earlier layout version: its open, brought "
                        "forward, is timed as a section of its own")
    parser.add_argument("--fastest-cpus", type=int, default=0, metavar="N",
                        help="run each benchmark program on the N CPUs a short probe finds fastest just before it")
    parser.add_argument("--reuse", action="store_true",
                        help="write the table from the outputs the last run kept, running nothing")
    args = parser.parse_args()
    REPETITIONS = args.repetitions
    build = Path(args.build).resolve()
    started = time.monotonic()
    date = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    load_before = load_average()

    results = build / "bench" / "perf-results"
    results.mkdir(parents=True, exist_ok=True)
    if args.book:
        book, generation, generated = Path(args.book).resolve(), None, False
    elif args.reuse:
        kept = sorted((build / "bench" / "perf-book").glob("*/generation.json"))
        book, generation, generated = None, json.loads(kept[-1].read_text()) if kept else None, False
    else:
        book, generation, generated = book_for(build, build / "bench" / "perf-book")

    wanted = set(args.only.split(",")) if args.only else None
    sections, failures, tally = [], [], {"met": 0, "**missed**": 0}
    for bench, area in BENCHES:
        if wanted and bench not in wanted:
            continue
        program = build / "bench" / bench
        if args.reuse:
            runs, error, seconds = read_results(results, bench)
        elif not program.exists():
            failures.append(f"{bench}: not built")
            continue
        else:
            print(f"{bench} ...", flush=True)
            runs, error, seconds = run_bench(program, book, args.min_time, args.timeout, results,
                                             cpus=args.fastest_cpus, repetitions=repetitions_of(bench))
        print(f"{bench}: {len(runs)} timings in {seconds:.0f} s" + (f"; {error}" if error else ""), flush=True)
        if error:
            failures.append(f"{bench}: {error}".replace("\n", " "))
        if bench in BUSY_READS:
            sections.append((area, bench, seconds, busy_section(runs, tally)))
            continue
        timed = [(what, dispatch, bare, note, "") for what, dispatch, bare, note in rows_of(bench, runs)]
        if bench in BASE_BOOK_RUNS:
            base_name = bench + "-base-book"
            if args.reuse:
                base_runs, base_error, base_seconds = read_results(results, base_name)
            else:
                base_book, _, _ = book_for(build, build / "bench" / "perf-base-book", BASE_BOOK_OPTIONS)
                print(f"{bench} on the book of base data ...", flush=True)
                base_runs, base_error, base_seconds = run_bench(
                    program, base_book, args.min_time, args.timeout, results, base_name,
                    [f"--benchmark_filter={BASE_BOOK_RUNS[bench]}"], cpus=args.fastest_cpus,
                    repetitions=repetitions_of(bench))
            seconds += base_seconds
            if base_error:
                failures.append(f"{base_name}: {base_error}".replace("\n", " "))
            timed += [(what, dispatch, bare, note, BASE_BOOK_NOTE)
                      for what, dispatch, bare, note in rows_of(bench, base_runs)]
        rows = []
        for what, dispatch, bare, note, book_note in timed:
            ratio = dispatch.median / bare.median if dispatch is not None and bare and bare.median else None
            kind = kind_of(bench, what)
            state = verdict(kind, median_of(dispatch), ratio)
            if note.startswith("error:"):
                state = "**missed**"
            if state in tally:
                tally[state] += 1
            # A call faster in every repetition than every repetition of its bare does less work than
            # the bare: a bare that does not say why has gone stale.
            if (bench not in FIRST_READS and dispatch and bare and dispatch.slowest < bare.fastest
                    and not note.startswith(BARE_DIFFERS)):
                note = "**faster than its bare: the bare may no longer do the call's work**" + \
                    ("; " + note if note else "")
            rows.append(f"| {what}{book_note} | {fmt_timing(dispatch)} | {fmt_timing(bare)} | "
                        f"{'—' if ratio is None else f'{ratio:.2f}'} | {AIMS[kind]} | {state} | "
                        f"{note.replace('|', '/')} |")
        if rows:
            title, beside = FIRST_READS.get(bench, ("dispatch", "bare"))
            note = "change / reply" if bench in FIRST_READS else "reply / bare work"
            sections.append((area, bench, seconds, [
                "", f"| call | {title} | {beside} | ratio | aim | met? | {note} |",
                "|---|---:|---:|---:|---|---|---|", *rows]))

    if args.behind or args.reuse or (wanted and "bring_forward" in wanted):
        body, error, seconds = bring_forward(build, None if args.reuse else Path(args.behind).resolve()
                                             if args.behind else None, results)
        if error:
            failures.append(f"bring_forward: {error}")
        if body:
            sections.append(("Bringing a kept book forward", "bin/orvo-call", seconds, body))

    if args.page_memory_rounds > 0 and (not wanted or "page_memory" in wanted):
        body, errors, seconds = page_memory_section(build, book, args, results)
        failures += errors
        if body:
            sections.append(("SQLite's page memory compared", None, seconds, body))

    model, cores, ram = machine()
    run = {"date": date, "minutes": (time.monotonic() - started) / 60, "generated": generated,
           "load_before": load_before, "load_after": load_average(), "min_time": args.min_time,
           "book": str(book), "fastest_cpus": args.fastest_cpus, "repetitions": REPETITIONS}
    if args.reuse and (results / "run.json").exists():
        run = json.loads((results / "run.json").read_text())
    elif not wanted:
        (results / "run.json").write_text(json.dumps(run, indent=1))
    lines = [
        "# Performance",
        "",
        "Written by `python3 bench/perf_table.py` (see the README, Development); do not edit by hand.",
        "Each call goes through the dispatch (`DoOptions`, as a page calls it) on one generated",
        "five-year book, beside the bare SQLite statements that read or write the same rows of the",
        "same file; ratio = dispatch / bare.",
        "",
        f"- Date: {run['date']}; the run took {run['minutes']:.1f} min"
        + (" (the book's generation included)" if run["generated"] else " (the book was generated before)"),
        f"- Machine: {model}, {cores} cores, {ram:.0f} GiB RAM, {platform.system()} {platform.release()}",
        f"- Load average (1 / 5 / 15 min) at the start: {run['load_before']}; at the end: {run['load_after']}"
        " (the machine is shared: timings under load are slower than on an idle machine)",
        f"- Each figure is the median of a call's repetitions, with the fastest and the slowest in brackets "
        f"(the repetitions of each program under its heading; {run.get('repetitions', 1)} unless said); a row is met when its "
        "median meets its aim, and its ratio is that of the medians. Google Benchmark's minimum time of a "
        f"repetition: {run['min_time']} s; a read call that outlasts it is made once untimed first in each "
        "repetition, so that it is not timed cold (its bare statements run after it). The table is run once: a "
        "missed row is shown as it fell",
        "- A row whose bare statements do other work than the call says so beside it (\"bare differs: ...\"); a "
        "call faster in every repetition than every repetition of its bare, and not so marked, is flagged",
    ]
    if run.get("fastest_cpus"):
        lines.append(f"- Each program ran on the {run['fastest_cpus']} CPUs that a short stretch of plain work, run on "
                     "every CPU at once just before it, finished soonest on (a shared virtual machine's CPUs can differ "
                     "half again in speed, and which are slow changes within minutes); the CPUs and the probe's "
                     "seconds on each are under each section's heading")
    if generation:
        lines.append(f"- Book: generated {generation['date']} in {generation['seconds']:.0f} s "
                     f"(load {generation['load']}), {generation['bytes'] / 2**30:.2f} GiB; "
                     "`orvo-bookgen " + " ".join(f"{o} {v}" for o, v in BOOK_OPTIONS) + "`")
        lines += ["", "```", generation["output"].strip(), "```"]
    else:
        # Only the file's name and size: the folder is one machine's.
        given = Path(run["book"])
        size = f", {given.stat().st_size / 1e9:.2f} GB" if given.exists() else ""
        lines.append(f"- Book: a file given with `--book` (`{given.name}`{size}), not generated by this run")
    lines += [
        "",
        "Aims: a list page under 50 ms and within 3 times the bare query, or under "
        f"{LIST_FLOOR_MS:g} ms whatever its",
        "ratio (a page of a dozen rows, where the dispatch's fixed cost outweighs the bare query); a",
        "document's form or a base-data page under 50 ms; an analysis or report under 1 s (the balance",
        "sheet under 3 s); a save under 10 ms whatever the book's size, and a hundred-line sale within "
        f"{LONG_SAVE_RATIO:g}",
        "times its bare save on the same file; a back-dated cost recomputation under 2 s; the first read",
        "of a report after a change (a sale today, a back-dated purchase with its cost run, a full cost",
        "run, a new account) under 1 s, the balance sheet's too, beside the steady read of the same call",
        "(ratio = first / steady). Read while the cost thread still works on a change (at once after its",
        "save returns, and 1 s after), every report under 1 s and none a failure; the thread idle within",
        "1 s of a sale today and within 3 s of a sales line edited two years back; the book under 4 GB.",
        "Rows marked — have no aim and are shown for comparison.",
        "",
        f"**{tally['met']} met, {tally['**missed**']} missed.**",
    ]
    for area, bench, seconds, body in sections:
        chosen, probe = CHOSEN_CPUS.get(bench, (None, {}))
        where = (f" On CPUs {', '.join(map(str, chosen))} (probe: "
                 + ", ".join(f"{cpu} {sec:.2f} s" for cpu, sec in probe.items()) + ")." if chosen else "")
        if bench in REPEATED:
            where = f" Each timing repeated {REPEATED[bench]} times.{where}"
        program = f"`build/perf/{bench if '/' in bench else 'bench/' + bench}`, " if bench else ""
        lines += ["", f"## {area}", "", f"{program}{seconds:.0f} s in all.{where}", *body]
    if failures:
        lines += ["", "## Programs that failed or were skipped", ""] + [f"- {f}" for f in failures]
    untimed = untimed_lists(here)
    if untimed and not wanted:
        lines += ["", f"## Packages no benchmark loads yet ({len(untimed)})", "",
                  "Each answers GetList (a list, a report, a document's form or a base-data page); none is timed:",
                  "",
                  ", ".join(f"{code} {title}".strip() for code, title in untimed)]
    lines += ["", "Not in the table: `rule_engine_bench` (writes its own year of sales and so needs a book",
              "without sales; it times the rule engine directly) and `backup_bench` (no page call).", ""]
    out = Path(args.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text("\n".join(lines))
    print(f"wrote {out}: {tally['met']} met, {tally['**missed**']} missed, {run['minutes']:.1f} min", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
