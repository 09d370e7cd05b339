#!/usr/bin/env python3
"""Writes the station bytes, answers and options of the recorded replay cases.

    python3 tests/replay/make_cases.py          # rewrites tests/replay/cases/*/ inputs

Each case is a folder under cases/ with
  bytes.bin    what stationsim --replay sends, 14 bytes to a value set
  answers.txt  the dialog's answers, one a line, as typed on standard input
  options      line "stationsim ..." and line "wx42 ..." with the case's own options
  station/     (optional) files laid over the example station directory
The expected outputs (expected/) are made by run_case.sh --update, not here.

Every value set is laid out as the receiver sends it: positions 1-8 the example
station's channels (1.cfg), 9-10 unused, 11 the anemometer's pulses, 12-14 unused.
The first two sets are the reception test's, the third the start-up set that
places the chart scales; the periods follow (the answers ask for 0.05 minutes,
6 value sets a period, a rejected set counting as one of them).
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "cases")

# A mild noon: air 2.3 °C, humidity ~27 %, ground 2.6 °C, wind from WSW, light
# ~37 %, battery 13.8 V, pressure ~966 hPa (the bytes of station/README.md).
BASE = [62, 85, 66, 180, 94, 100, 100, 105, 0, 0, 12, 0, 0, 0]

# Answers: test run (no), COM (1), configuration (1), minutes, balance (j),
# wind speed, anemometer only when the speed is measured, wind direction (j),
# height (460), data file, RAM drive (j), telemetry (t). The wind speed is
# pulses over clock time; where the clock stands it is not measured.
def answers(config="", minutes="0.05", data="replay.dat", anemometer=None):
    wind = ["n"] if anemometer is None else ["", anemometer]
    return "\n".join(["", "", config, minutes, ""] + wind + ["", "", data, "", ""]) + "\n"


def drift(n, seed):
    """A repeatable walk of n sets, each position moving at most 2 from BASE."""
    sets = []
    for k in range(n):
        s = list(BASE)
        for i in range(8):
            s[i] = BASE[i] + round(2 * math.sin(0.37 * k * (i + 1) + seed + i))
        s[10] = 10 + (k * 7 + int(seed)) % 9  # pulses
        sets.append(s)
    return sets


def write_case(name, sets, options, answer_text=None, station=None):
    folder = os.path.join(CASES, name)
    os.makedirs(folder, exist_ok=True)
    data = bytearray()
    for s in sets:
        assert len(s) == 14 and all(0 <= b <= 255 for b in s), (name, s)
        data += bytes(s)
    with open(os.path.join(folder, "bytes.bin"), "wb") as f:
        f.write(data)
    with open(os.path.join(folder, "answers.txt"), "w") as f:
        f.write(answer_text if answer_text is not None else answers())
    with open(os.path.join(folder, "options"), "w") as f:
        f.write(options.strip() + "\n")
    for file_name, content in (station or {}).items():
        os.makedirs(os.path.join(folder, "station"), exist_ok=True)
        with open(os.path.join(folder, "station", file_name), "wb") as f:
            f.write(content)


# The clock stands at the start (a millionth of its rate): a faster clock would
# put each period's time wherever the machine's scheduling lets it fall.
CLOCK = "--clock-start 2026-06-01T11:59:30 --clock-rate 0.000001"
# Ten times the station's pace: value sets in groups of three with 0.15 s
# between groups, so a re-opened port always starts at a group's first set.
FAST = "stationsim --rate 10"


def clean():
    # 3 sets before the periods, then 10 periods of 6 sets, all plausible.
    write_case("clean", drift(3 + 10 * 6, 0.0), FAST + "\nwx42 " + CLOCK)


def bad_link():
    # Jumps beyond the telemetry tolerance (20) in single positions, a set
    # slipped by one byte, and a burst of noise; each is rejected, the port is
    # re-opened and the rest of its group of three is dropped with the buffer.
    sets = drift(3 + 8 * 6, 1.0)
    sets[6][0] += 60          # air temperature spike
    sets[10][7] -= 40         # pressure drop
    sets[13] = sets[13][1:] + sets[13][:1]   # slipped by a byte
    sets[20][4] = 255         # light saturates for one set
    sets[21][4] = 255
    sets[28] = [0xA5] * 14    # noise
    sets[35][2] += 25         # ground just beyond the tolerance
    sets[41][2] += 20         # exactly the tolerance: accepted
    # A re-opened port drops what has come: 0.45 s between groups (not 0.15 s)
    # lets wx42 re-open before the next group also on a busy machine.
    write_case("bad-link", sets, FAST + " --silence 3@3\nwx42 " + CLOCK)


def hang_up():
    # The device goes away after 14 sets, as a USB adapter does; the set due
    # then is lost, wx42 re-opens the new device and reads on. At the station's
    # own pace with 0.4 s between sets, so the new device is open, and the
    # port re-opened after the slipped set that follows, before the next set
    # comes, also on a busy machine.
    sets = drift(3 + 4 * 6 + 1, 2.0)
    write_case("hang-up", sets, "stationsim --rate 2.5 --silence 0.5@1 --hangup-after 14\nwx42 " + CLOCK)


def overflow():
    # A station whose battery divider gives 1000 V a step and whose ground
    # sensor has an offset of -123456 K: numbers too wide for their field go
    # in full after a "%" and push the later fields to the right.
    with open(os.path.join(HERE, "..", "..", "station", "1.cfg"), "rb") as f:
        cfg = f.read()
    lines = cfg.split(b"\r\n")
    assert lines[9] == b"1,6,3,0,0.138,-3.3", lines[9]
    lines[9] = b"1,6,3,-123456,1000,-3.3"
    sets = drift(3 + 4 * 6, 3.0)
    for k, s in enumerate(sets):
        s[6] = 99 + k % 3  # 99000 V fits its field, 100000 V and more do not
    write_case("overflow", sets, FAST + "\nwx42 " + CLOCK, answers(config="gross"),
               {"gross.cfg": b"\r\n".join(lines)})


def extremes():
    # Bytes 0 and 255 in every position; and both alternating through the
    # positions. 0 on the battery sounds the low-voltage tones at every set.
    write_case("bytes-0", [[0] * 14 for _ in range(3 + 3 * 6)], FAST + "\nwx42 " + CLOCK)
    write_case("bytes-255", [[255] * 14 for _ in range(3 + 3 * 6)], FAST + "\nwx42 " + CLOCK)
    mixed = [255, 0] * 6 + [0, 255]
    write_case("bytes-mixed", [list(mixed) for _ in range(3 + 3 * 6)], FAST + "\nwx42 " + CLOCK)


def running_clock(name, start, anemometer, pulses):
    """Four periods of 12 value sets (0.1 minutes) at the station's own pace,
    with the clock running from start: the hour changes during the run, and
    the wind speed is measured, pulses[j] of them in period j.

    Why it repeats: the first byte comes 0.2 s and a little after wx42's start
    (--wait-reader) and every later one on stationsim's schedule, so a period
    ends that fraction of a second after a whole second: the times shown keep
    away from the change of a second. A period lasts 6 s less the few
    milliseconds that the end of the one before takes; the pulses are chosen
    so that no speed lies near the rounding to one decimal within a quarter of
    a second of that. The reception test passes at the second set, so the
    sets before the periods are exactly three.
    """
    sets = drift(3 + len(pulses) * 12, 4.0)
    for s in sets:
        s[10] = 0
    for j, p in enumerate(pulses):
        sets[3 + 12 * j][10] = p
    write_case(name, sets, "stationsim --rate 1\nwx42 --clock-start " + start + " --clock-rate 1",
               answers(minutes="0.1", anemometer=anemometer))


def hour_mark():
    # 12:59:51 to 13:00:09: an hour mark after the third period; m/s of the
    # Thies anemometer.
    running_clock("hour-mark", "2026-06-01T12:59:44", "2", [1, 3, 6, 0])


def midnight():
    # The year's last seconds: the second period runs over midnight (its
    # duration must not go negative), the date and the year change in the data
    # lines, and the hour mark shows 00; m/s of the CONRAD anemometer.
    running_clock("midnight", "2026-12-31T23:59:50", "1", [2, 1, 3, 0])


if __name__ == "__main__":
    clean()
    bad_link()
    hang_up()
    overflow()
    extremes()
    hour_mark()
    midnight()
