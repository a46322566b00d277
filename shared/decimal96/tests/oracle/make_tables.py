#!/usr/bin/env python3
"""Writes operand tables with exactly computed results for the decimal tests.

Each result is computed exactly (fractions.Fraction), then fitted the way the decimal type must
fit it: rounded half to even at the largest scale <= 28 whose mantissa fits 96 bits (for sums,
products and remainders starting from their natural scale), else overflow. Python's decimal
module (mpdecimal) reads the operands and does the fixed-point rounding of round_dp.

Usage: make_tables.py OUT_FILE [SEED] [CASES_PER_OP]
Line format: op a b result   (decimals in plain text as represented; results may carry
" exact"/" approx"; "OVF" overflow; "NONE" no result).
"""
import decimal
import math
import random
import sys
from fractions import Fraction

MAXM = 2**96 - 1
MAXS = 28
decimal.getcontext().prec = 200
decimal.getcontext().Emax = 10**6
decimal.getcontext().Emin = -10**6


class Dec:
    def __init__(self, neg, mant, scale):
        assert 0 <= mant <= MAXM and 0 <= scale <= MAXS
        self.neg, self.mant, self.scale = neg, mant, scale

    def frac(self):
        v = Fraction(self.mant, 10**self.scale)
        return -v if self.neg else v

    def text(self):
        d = str(self.mant).rjust(self.scale + 1, "0")
        if self.scale:
            d = d[: -self.scale] + "." + d[-self.scale:]
        return ("-" if self.neg else "") + d


def rhe(x):
    """x >= 0 rounded half to even to an integer."""
    f = math.floor(x)
    r = x - f
    if r > Fraction(1, 2) or (r == Fraction(1, 2) and f % 2 == 1):
        f += 1
    return f


def fit_from(x, natural, neg):
    """Scales from min(natural, 28) down to 0; None on overflow."""
    ax = abs(x)
    for t in range(min(natural, MAXS), -1, -1):
        m = rhe(ax * 10**t)
        if m <= MAXM:
            exact = ax * 10**t == m
            return Dec(neg, m, t), exact
    return None, False


def fmt(res):
    d, exact = res
    if d is None:
        return "OVF"
    return d.text() + (" exact" if exact else " approx")


def gen_mant(rng):
    k = rng.random()
    if k < 0.12:
        return MAXM - rng.randrange(3)
    if k < 0.22:
        return 0
    if k < 0.35:
        return 10 ** rng.randrange(29)
    if k < 0.50:
        return rng.randrange(1, 1000)
    if k < 0.60:
        return rng.randrange(1, 10**6) * 10 + 5  # ends in 5: ties when halved or dropped
    return rng.getrandbits(rng.randrange(1, 97))


def gen_scale(rng):
    k = rng.random()
    if k < 0.25:
        return 0
    if k < 0.5:
        return 28
    return rng.randrange(29)


def gen(rng):
    return Dec(rng.random() < 0.4, gen_mant(rng), gen_scale(rng))


SMALL = [Dec(False, 5, 1), Dec(False, 2, 0), Dec(False, 5, 0), Dec(True, 2, 1), Dec(False, 1, 1),
         Dec(False, 10, 0), Dec(False, 3, 0), Dec(False, 7, 0)]


def main():
    out = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20261214
    per_op = int(sys.argv[3]) if len(sys.argv) > 3 else 2500
    rng = random.Random(seed)
    lines = []

    def pair():
        a = gen(rng)
        b = rng.choice(SMALL) if rng.random() < 0.2 else gen(rng)
        if rng.random() < 0.5:
            a, b = b, a
        return a, b

    for _ in range(per_op):
        a, b = pair()
        s = max(a.scale, b.scale)
        x = a.frac() + b.frac()
        neg = x < 0 or (x == 0 and a.neg and b.neg)
        lines.append(f"add {a.text()} {b.text()} {fmt(fit_from(x, s, neg))}")
        x = a.frac() - b.frac()
        neg = x < 0 or (x == 0 and a.neg and not b.neg)
        lines.append(f"sub {a.text()} {b.text()} {fmt(fit_from(x, s, neg))}")
        x = a.frac() * b.frac()
        lines.append(f"mul {a.text()} {b.text()} {fmt(fit_from(x, a.scale + b.scale, a.neg != b.neg))}")
        if b.mant != 0:
            x = a.frac() / b.frac()
            neg = a.neg != b.neg
            pref = max(0, a.scale - b.scale)
            d, exact = fit_from(x, MAXS, neg)
            if d is not None and exact:
                while d.scale > pref and d.mant % 10 == 0:
                    d = Dec(d.neg, d.mant // 10, d.scale - 1)
            lines.append(f"div {a.text()} {b.text()} {fmt((d, exact))}")
            q = a.frac() / b.frac()
            tq = math.trunc(q)
            r = a.frac() - b.frac() * tq
            lines.append(f"rem {a.text()} {b.text()} {Dec(a.neg, int(abs(r) * 10**s), s).text()}")
        c = (a.frac() > b.frac()) - (a.frac() < b.frac())
        lines.append(f"cmp {a.text()} {b.text()} {c}")

    for _ in range(per_op):
        a = gen(rng)
        # powers where no step rounds: the exact power fits at its natural scale
        if rng.random() < 0.5:
            a = Dec(rng.random() < 0.5, rng.randrange(0, 200), rng.randrange(0, 4))
        n = rng.randrange(0, 40)
        x = a.frac() ** n
        nat = a.scale * n
        if nat <= MAXS and abs(x) * 10**nat <= MAXM:
            lines.append(f"pow {a.text()} {n} {Dec(a.neg and n % 2 == 1, int(abs(x) * 10**nat), nat).text()}")
        elif abs(x) >= 2 * (MAXM + 1):
            lines.append(f"pow {a.text()} {n} OVF")
        # square root
        if a.neg:
            lines.append(f"sqrt {a.text()} - NONE")
        elif a.mant == 0:
            lines.append(f"sqrt {a.text()} - 0 exact")
        else:
            for t in range(MAXS, -1, -1):
                nn = a.mant * 10 ** (2 * t - a.scale)
                r = math.isqrt(nn)
                if (2 * r + 1) ** 2 < 4 * nn:
                    r += 1
                if r <= MAXM:
                    break
            exact = r * r == nn
            d = Dec(False, r, t)
            if exact:
                while d.scale > 0 and d.mant % 10 == 0:
                    d = Dec(False, d.mant // 10, d.scale - 1)
            lines.append(f"sqrt {a.text()} - {fmt((d, exact))}")
        # rounding to n digits, floor, ceiling, nearest double
        n = rng.randrange(0, 30)
        da = decimal.Decimal(a.text())
        if n < a.scale:
            q = da.quantize(decimal.Decimal(1).scaleb(-n), rounding=decimal.ROUND_HALF_EVEN)
            lines.append(f"round {a.text()} {n} {q:f}")
        # the decimal module keeps the sign of a zero, as the decimal type does
        assert da.to_integral_value(rounding=decimal.ROUND_FLOOR) == math.floor(a.frac())
        lines.append(f"floor {a.text()} - {da.to_integral_value(rounding=decimal.ROUND_FLOOR):f}")
        lines.append(f"ceil {a.text()} - {da.to_integral_value(rounding=decimal.ROUND_CEILING):f}")
        lines.append(f"f64 {a.text()} - {float(da)!r}")

    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
