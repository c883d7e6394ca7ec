"""Decoding the bundle icon into the default window icon's RGBA pixels."""

import struct

from checks import InputError


def decode_ico(path, name, field, display):
    def bad(problem):
        raise InputError(display, field, f"{name} {problem}")

    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        bad(f"cannot be read: {e.strerror}")
    if len(data) < 6:
        bad("is too short for an icon file")
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count == 0:
        bad("is not an icon file")
    if len(data) < 6 + 16 * count:
        bad("has a truncated directory")
    w, h, _, _, _, bpp, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
    w, h = w or 256, h or 256
    if offset + size > len(data) or size < 40:
        bad("has an image outside the file")
    image = data[offset:offset + size]
    if image[:8] == b"\x89PNG\r\n\x1a\n":
        bad("holds a PNG image; the first image must be a 32-bit bitmap")
    hsize, bw, bh, planes, bits, compression = struct.unpack_from("<IiiHHI", image, 0)
    if hsize != 40 or bits != 32 or compression != 0 or bw != w or bh != 2 * h:
        bad(f"first image is not a {w}x{h} 32-bit uncompressed bitmap")
    if w != 16 or h != 16:
        bad(f"first image is {w}x{h}; the default window icon is 16x16")
    pixel_bytes = w * h * 4
    if len(image) < 40 + pixel_bytes:
        bad("has truncated pixels")
    rows = [image[40 + r * w * 4: 40 + (r + 1) * w * 4] for r in range(h)]
    rgba = bytearray()
    for row in reversed(rows):  # bitmaps store the bottom row first
        for i in range(0, len(row), 4):
            b, g, r, a = row[i:i + 4]
            rgba += bytes((r, g, b, a))
    return {"width": w, "height": h, "rgba": bytes(rgba)}
