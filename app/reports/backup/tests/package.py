#!/usr/bin/env python3
"""An independent reader and writer of dataset packages, for the tests.

  package.py read PACKAGE        prints U, L, every header line and the file sizes
  package.py write PACKAGE INI FILE...
                                 writes a package whose header is the UTF-8 text INI (stored
                                 as GBK) followed by the given dataset files
"""
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    (u,) = struct.unpack("<i", data[:4])
    image = zlib.decompress(data[4:])
    assert len(image) == u, (len(image), u)
    (l,) = struct.unpack("<i", image[:4])
    header = image[4:4 + l].decode("gbk")
    print("U=%d" % u)
    print("L=%d" % l)
    section = ""
    sizes = []
    for line in header.splitlines():
        line = line.strip()
        if not line:
            continue
        if line.startswith("["):
            section = line[1:-1]
            continue
        key, _, value = line.partition("=")
        print("%s/%s=%s" % (section, key, value))
        if key == "字节数":
            sizes.append(int(value))
    print("rest=%d" % (len(image) - 4 - l))
    print("sizes=%s" % ",".join(str(s) for s in sizes))


def write(path, ini_path, files):
    header = open(ini_path, encoding="utf-8").read().replace("\n", "\r\n").encode("gbk")
    image = struct.pack("<i", len(header)) + header
    for f in files:
        image += open(f, "rb").read()
    with open(path, "wb") as out:
        out.write(struct.pack("<i", len(image)) + zlib.compress(image))


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3], sys.argv[4:])
