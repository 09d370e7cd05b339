#!/usr/bin/env python3
"""A data file of LINES four-minute periods as wx42 writes it, for measuring
readers of data files (bench/export.sh): the local clock's date and time of
each period from 2020-01-01 on, in the time zone of TZ (the autumn hour that
repeats comes twice, the spring hour is skipped, as a recorder's clock shows
them), eight channels and the wind speed in their fixed-width fields, CR LF.

    bench/data_file.py LINES FILE
"""
import math
import sys
import time


def main():
    lines, path = int(sys.argv[1]), sys.argv[2]
    start = 1577836920  # 2020-01-01T00:02:00Z
    with open(path, "w", newline="", buffering=1 << 20) as out:
        chunk = []
        for i in range(lines):
            t = time.localtime(start + 240 * i)
            day = math.sin(i / 360 * 2 * math.pi)
            fields = (12.3 + 8 * day, 65.0 - 20 * day, 9.8 + 3 * day, (i * 7) % 360, 40.0 + 40 * day,
                      21.5, 13.1, 1013.2 + 5 * math.sin(i / 2000), abs(3.2 * day))
            chunk.append("%02d-%02d-%04d  %02d:%02d:%02d" % (t.tm_mon, t.tm_mday, t.tm_year, t.tm_hour, t.tm_min, t.tm_sec)
                         + "".join("%7.1f" % f for f in fields[:8]) + "%6.1f\r\n" % fields[8])
            if len(chunk) == 10000:
                out.write("".join(chunk))
                chunk.clear()
        out.write("".join(chunk))


if __name__ == "__main__":
    main()
