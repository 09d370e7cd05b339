#!/usr/bin/env python3
"""X11 helpers for the window test, on libX11 through ctypes (no extra packages).

  window_x11.py grab WINDOW OUT.ppm      the window's pixels as a binary PPM
  window_x11.py close WINDOW             asks the window to close, as its close button does
  window_x11.py compare SHOT.ppm SNAP.png SCALE
                                         exit 0 when the screenshot is the snapshot scaled
  window_x11.py count SNAP.png COLOUR X0 Y0 X1 Y1
                                         pixels of a palette colour in [X0, X1) x [Y0, Y1)
"""
import ctypes
import struct
import sys
import zlib


def xlib():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
        [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def open_display(x):
    d = x.XOpenDisplay(None)
    if not d:
        sys.exit("cannot open the display")
    return d


def grab(window, out):
    x = xlib()
    d = open_display(x)
    root = ctypes.c_ulong()
    xs, ys = ctypes.c_int(), ctypes.c_int()
    w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    if not x.XGetGeometry(d, window, ctypes.byref(root), ctypes.byref(xs), ctypes.byref(ys), ctypes.byref(w),
                          ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
        sys.exit("no such window")
    all_planes = (1 << (8 * ctypes.sizeof(ctypes.c_ulong))) - 1
    image = x.XGetImage(d, window, 0, 0, w.value, h.value, all_planes, 2)  # ZPixmap
    if not image:
        sys.exit("cannot read the window")
    im = image.contents
    if im.bits_per_pixel != 32:
        sys.exit("unexpected %d bits a pixel" % im.bits_per_pixel)
    raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    # Byte offsets of red, green and blue within a little-endian 32-bit pixel.
    offsets = [shift(m) // 8 for m in (im.red_mask, im.green_mask, im.blue_mask)]
    if im.byte_order == 1:  # MSBFirst
        offsets = [3 - o for o in offsets]
    rgb = bytearray(im.width * im.height * 3)
    for y in range(im.height):
        row = raw[y * im.bytes_per_line:y * im.bytes_per_line + im.width * 4]
        base = y * im.width * 3
        for c, o in enumerate(offsets):
            rgb[base + c:base + im.width * 3:3] = row[o::4]
    with open(out, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (im.width, im.height))
        f.write(rgb)
    x.XCloseDisplay(d)


def close(window):
    x = xlib()
    d = open_display(x)
    e = ClientMessage()
    e.type = 33  # ClientMessage
    e.window = window
    e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    e.format = 32
    e.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    e.data[1] = 0  # CurrentTime
    x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
    x.XSync(d, 0)
    x.XCloseDisplay(d)


def read_ppm(path):
    data = open(path, "rb").read()
    parts = data.split(maxsplit=4)
    if parts[0] != b"P6" or parts[3] != b"255":
        sys.exit("%s: not a binary PPM" % path)
    return int(parts[1]), int(parts[2]), parts[4]


def read_png(path):
    """Width, height, palette (list of RGB bytes) and rows of indexes of an 8-bit palette PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("%s: not a PNG" % path)
    pos, idat, palette = 8, b"", []
    width = height = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 3:
                sys.exit("%s: not an 8-bit palette PNG" % path)
        elif kind == b"PLTE":
            palette = [body[i:i + 3] for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        kind, cur = line[0], bytearray(line[1:])
        for i in range(width):
            a = cur[i - 1] if i else 0
            b = prev[i]
            c = prev[i - 1] if i else 0
            if kind == 1:
                cur[i] = (cur[i] + a) & 255
            elif kind == 2:
                cur[i] = (cur[i] + b) & 255
            elif kind == 3:
                cur[i] = (cur[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[i] = (cur[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(cur))
        prev = cur
    return width, height, palette, rows


def compare(shot, snap, scale):
    w, h, pixels = read_ppm(shot)
    sw, sh, palette, rows = read_png(snap)
    if (w, h) != (sw * scale, sh * scale):
        print("window %dx%d, snapshot %dx%d scaled by %d" % (w, h, sw, sh, scale))
        return 1
    wrong = 0
    first = None
    for y in range(h):
        expected = b"".join(palette[i] * scale for i in rows[y // scale])
        got = pixels[y * w * 3:(y + 1) * w * 3]
        if got != expected:
            for x in range(w):
                if got[x * 3:x * 3 + 3] != expected[x * 3:x * 3 + 3]:
                    wrong += 1
                    first = first or (x, y)
    if wrong:
        print("%d pixels differ, the first at %s" % (wrong, first))
        return 1
    return 0


def count(snap, colour, x0, y0, x1, y1):
    _, _, _, rows = read_png(snap)
    return sum(row[x0:x1].count(bytes([colour])) for row in rows[y0:y1])


def main(argv):
    if len(argv) == 4 and argv[1] == "grab":
        grab(int(argv[2], 0), argv[3])
        return 0
    if len(argv) == 3 and argv[1] == "close":
        close(int(argv[2], 0))
        return 0
    if len(argv) == 5 and argv[1] == "compare":
        return compare(argv[2], argv[3], int(argv[4]))
    if len(argv) == 8 and argv[1] == "count":
        print(count(argv[2], *(int(a) for a in argv[3:])))
        return 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
