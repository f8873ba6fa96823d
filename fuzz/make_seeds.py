#!/usr/bin/env python3
"""Writes the binary seeds that do not read well as checked-in text into
<corpus>/<target>/: command lines with their NUL separators, encoded shader
records and small image headers. Usage: make_seeds.py CORPUS_DIRECTORY"""
import base64
import os
import struct
import sys
import zlib

# Must match shaderTextKey() in src/shaders/ShaderTextFormat.h.
SHADER_TEXT_KEY = b"Vq7#Lm2!Rz9@Kd4$"


def encode_record(text):
    """One record as the decoder expects it: zlib, key, inversion, base64."""
    packed = zlib.compress(text)
    keyed = bytes(b ^ SHADER_TEXT_KEY[i & 15] for i, b in enumerate(packed))
    inverted = bytes(~b & 0xFF for b in keyed)
    return base64.b64encode(inverted)


def png(width, height):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    chunk = struct.pack(">I", len(ihdr)) + b"IHDR" + ihdr
    return b"\x89PNG\r\n\x1a\n" + chunk + struct.pack(">I", zlib.crc32(b"IHDR" + ihdr))


def tga(width, height, colour_map_entries):
    colour_mapped = 1 if colour_map_entries else 0
    return struct.pack("<BBBHHBHHHHBB", 0, colour_mapped, 1 if colour_mapped else 2, 0, colour_map_entries,
                       24 if colour_mapped else 0, 0, 0, width, height, 8 if colour_mapped else 24, 0)


def bmp(width, height):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info), 0, 0, 14 + len(info)) + info


def tiff(pages, order="<"):
    """Classic TIFF directories holding only the sides of each page."""
    out = (b"II" if order == "<" else b"MM") + struct.pack(order + "HI", 42, 8)
    for i, (width, height) in enumerate(pages):
        following = len(out) + 2 + 2 * 12 + 4 if i + 1 < len(pages) else 0
        out += struct.pack(order + "H", 2)
        out += struct.pack(order + "HHII", 256, 4, 1, width) + struct.pack(order + "HHII", 257, 4, 1, height)
        out += struct.pack(order + "I", following)
    return out


def dds(width, height, depth=0, mipmaps=0, caps2=0, four_cc=b"DXT1", linear_size=8):
    header = struct.pack("<7I", 124, 0x1007 | 0x80000 | 0x800000 | 0x20000, height, width, linear_size, depth,
                         mipmaps) + bytes(44)
    pixel_format = struct.pack("<II4s5I", 32, 4, four_cc, 0, 0, 0, 0, 0)
    return b"DDS " + header + pixel_format + struct.pack("<5I", 0x1000, caps2, 0, 0, 0)


def pcx(x_min, y_min, x_max, y_max):
    return struct.pack("<4B6H", 10, 5, 1, 8, x_min, y_min, x_max, y_max, 72, 72) + bytes(49) + \
        struct.pack("<BHH", 1, 8, 1) + bytes(58)


def sgi(width, height, channels):
    return struct.pack(">HBBHHHH", 474, 0, 1, 3, width, height, channels) + bytes(500)


def ico(kind, images):
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for image in images:
        out += struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def bitmap_info(width, height):
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)


def jpeg(width, height):
    frame = struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00"
    return b"\xff\xd8" + b"\xff\xc0" + struct.pack(">H", len(frame) + 2) + frame


SEEDS = {
    "command_line": {
        "test_and_model": b"-test\x002\x00-model\x00teapot.obj\x00-f",
        "texture_then_option": b"-texture\x00-f\x00-disableMultiSample\x00-useModelLoaderDescriptor",
        "value_missing": b"-test\x003\x00-model",
        "help_first": b"-h\x00-test\x00 99999999999999999999",
    },
    "shader_text": {
        "two_records": encode_record(b"void main() {}") + b"\n" + encode_record(b"uniform float x;\n" * 20),
        "one_record": encode_record(b"#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n"),
    },
    "texture_header": {
        "png_4x4": png(4, 4),
        "png_huge": png(65535, 65535),
        "tga_colour_map": tga(2, 2, 65535),
        "tga_rgb": tga(3, 5, 0),
        "bmp_bottom_up": bmp(2, 3),
        "bmp_top_down": bmp(2, -3),
        "jpeg_frame": jpeg(65000, 65000),
        "gif_header": b"GIF89a" + struct.pack("<HH", 7, 9) + b"\x00\x00\x00",
        "tiff_two_pages": tiff([(8, 8), (30000, 30000)]),
        "tiff_big_endian": tiff([(64, 48)], ">"),
        "dds_cube_mipmaps": dds(16, 16, mipmaps=5, caps2=0xFE00),
        "dds_volume": dds(4, 4, depth=8, caps2=0x200000),
        "pcx_window": pcx(100, 200, 107, 203),
        "sgi_rgb": sgi(64, 48, 3),
        "ico_two_bitmaps": ico(1, [bitmap_info(16, 16), bitmap_info(32, 32)]),
        "cur_png": ico(2, [png(60000, 60000)]),
        "pbm_binary": b"P4\n3 2\n\x40\xa0",
    },
}


def main():
    root = sys.argv[1]
    for target, seeds in SEEDS.items():
        os.makedirs(os.path.join(root, target), exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(root, target, name), "wb") as seed:
                seed.write(data)


if __name__ == "__main__":
    main()
