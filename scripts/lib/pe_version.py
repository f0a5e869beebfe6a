#!/usr/bin/env python3
# Prints the file version of a Windows program as four numbers (4.2.0.160),
# read from its version resource: the fixed part (FILEVERSION) and the
# string values FileVersion and ProductVersion, which must all agree, so
# that the installer, the zip's name and the program's own About text can
# never tell different versions. Used by scripts/package.
import re
import struct
import sys


def fail(message):
    print(f"pe_version: {message}", file=sys.stderr)
    sys.exit(1)


def string_value(data, key):
    # A String entry: its key in UTF-16 with a terminating NUL, padding to
    # 32 bits, then the value in UTF-16 up to its NUL.
    pattern = (key + "\0").encode("utf-16-le")
    found = [m.start() for m in re.finditer(re.escape(pattern), data)]
    if len(found) != 1:
        return None
    at = found[0] + len(pattern)
    at += (-at) % 4
    end = at
    while end + 1 < len(data) and data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def main():
    if len(sys.argv) != 2:
        print("usage: pe_version.py PROGRAM.exe", file=sys.stderr)
        sys.exit(2)
    try:
        data = open(sys.argv[1], "rb").read()
    except OSError as error:
        fail(f"cannot read {sys.argv[1]}: {error.strerror}")
    signature = struct.pack("<I", 0xFEEF04BD)
    places = [m.start() for m in re.finditer(re.escape(signature), data)]
    if len(places) != 1:
        fail(f"{sys.argv[1]} has no single version resource (found {len(places)})")
    _, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", data, places[0])
    numbers = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    version = numbers(file_ms, file_ls)
    others = {
        "PRODUCTVERSION": numbers(product_ms, product_ls),
        "FileVersion": string_value(data, "FileVersion"),
        "ProductVersion": string_value(data, "ProductVersion"),
    }
    for name, value in others.items():
        if value != version:
            fail(f"{sys.argv[1]}: FILEVERSION is {version} but {name} is {value}; "
                 "make the four versions in res/vyr-eth.rc agree")
    print(version)


main()
