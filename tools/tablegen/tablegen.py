#!/usr/bin/env python3
"""Writes the four calibration tables of the example station (kty.tab, baro.tab,
hyg.tab, lux.tab): 256 numbers each, one per line, the k-th number belonging to
byte value k. The sensor models and circuit values are described in
station/README.md; change them here and run this again.

Usage: tools/tablegen/tablegen.py [OUTPUT_DIR]   (default: station/)
"""

import math
import pathlib
import sys

# The converter: 8 bits over a 5 V reference. Byte b stands for the input
# voltages from b to b+1 steps; the table takes the middle of that step.
V_REF = 5.0
STEPS = 256


def step_voltage(b):
    return (b + 0.5) / STEPS * V_REF


# KTY81-210 silicon sensor: R(T) = R25 (1 + A dT + B dT^2), dT = T - 25 degC.
KTY_R25 = 2000.0
KTY_A = 7.88e-3
KTY_B = 1.937e-5
DIVIDER_R1 = 2700.0   # from V_REF to the sensor; the sensor goes to ground
AMP_GAIN = 5.0        # differential amplifier in front of the converter
AMP_OFFSET = 1.65     # volts subtracted before the gain (0.33 V_REF)


def kty_temperature(b):
    sensor_v = step_voltage(b) / AMP_GAIN + AMP_OFFSET
    r = DIVIDER_R1 * sensor_v / (V_REF - sensor_v)
    c = 1.0 - r / KTY_R25
    dt = (-KTY_A + math.sqrt(KTY_A * KTY_A - 4.0 * KTY_B * c)) / (2.0 * KTY_B)
    return 25.0 + dt


# Pressure: a piezo-resistive absolute sensor whose amplified output spans
# 900 hPa (0 V) to 1060 hPa (V_REF), linear in between.
P_LOW = 900.0
P_HIGH = 1060.0


def pressure(b):
    return P_LOW + (P_HIGH - P_LOW) * step_voltage(b) / V_REF


# Capacitive humidity sensor with on-chip conditioning, supplied from V_REF:
# Vout = V_REF (0.0062 RH + 0.16), at 25 degC. Readings outside 0-100 % are
# the sensor's tolerance, not humidity, so they are clipped.
HYG_SLOPE = 0.0062
HYG_ZERO = 0.16


def humidity(b):
    rh = (step_voltage(b) / V_REF - HYG_ZERO) / HYG_SLOPE
    return min(100.0, max(0.0, rh))


# Light: photodiode with a V(lambda) filter in a logarithmic amplifier, 1 V per
# decade, 0 V at 1 lx, so the converter spans 1 lx to 100 klx. The program
# multiplies the entry by 2.5 and charts it on a 0-100 scale, so the entry is
# 8 per decade: 2.5 x entry = 20 % per decade, 0 % at 1 lx, 100 % at 100 klx.
LUX_VOLTS_PER_DECADE = 1.0
LUX_ENTRY_PER_DECADE = 8.0


def light(b):
    decades = step_voltage(b) / LUX_VOLTS_PER_DECADE
    return LUX_ENTRY_PER_DECADE * decades


TABLES = [
    ("kty.tab", kty_temperature, 2),
    ("baro.tab", pressure, 1),
    ("hyg.tab", humidity, 1),
    ("lux.tab", light, 2),
]


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else (
        pathlib.Path(__file__).resolve().parents[2] / "station")
    for name, model, decimals in TABLES:
        lines = ["%.*f" % (decimals, model(b)) for b in range(1, STEPS + 1)]
        # "-0.00" reads the same but looks like a fault in the file.
        lines = ["0" + l[2:] if l.startswith("-0") and float(l) == 0 else l for l in lines]
        (out / name).write_bytes(("\r\n".join(lines) + "\r\n").encode("cp437"))
        print("%s: byte 1 -> %s, 128 -> %s, 255 -> %s" % (name, lines[0], lines[127], lines[254]))


if __name__ == "__main__":
    main()
