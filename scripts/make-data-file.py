#!/usr/bin/env python3
"""Builds the module's data container from a plain payload file.

usage: make-data-file.py PAYLOAD OUTPUT [--method N] [--key K]

The container is an 80-byte header of little-endian words (magic "Orvo", header size 80,
file size, payload offset 80, method, key word, plain length) followed by the payload, each byte
scrambled on its own: method 0 complements it, 1 XORs it with the key byte, 2 does so except for
zero bytes, 3 except for zero bytes and bytes equal to the key.
"""
import argparse
import struct
import sys

HEADER_SIZE = 80


def scramble(payload: bytes, method: int, key: int) -> bytes:
    out = bytearray()
    for b in payload:
        if method == 0:
            out.append(~b & 0xFF)
        elif method == 1 or (method == 2 and b != 0) or (method == 3 and b not in (0, key)):
            out.append(b ^ key)
        else:
            out.append(b)
    if method in (2, 3):
        # Methods 2 and 3 keep some bytes as they are; the reader must get the payload back.
        back = bytes(b if b == 0 or (method == 3 and b == key) else b ^ key for b in out)
        if back != payload:
            sys.exit("make-data-file: the payload does not survive method %d with key 0x%02X" % (method, key))
    return bytes(out)


def build(payload: bytes, method: int, key: int) -> bytes:
    body = scramble(payload, method, key)
    words = [0] * 20
    words[1] = HEADER_SIZE
    words[6] = HEADER_SIZE + len(body)
    words[9] = HEADER_SIZE
    words[11] = method
    words[12] = key
    words[13] = len(payload)
    header = b"Orvo" + struct.pack("<19I", *words[1:])
    assert len(header) == HEADER_SIZE
    return header + body


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("payload")
    parser.add_argument("output")
    parser.add_argument("--method", type=int, default=1, choices=range(4))
    parser.add_argument("--key", type=lambda s: int(s, 0), default=0x5A)
    args = parser.parse_args()
    with open(args.payload, "rb") as f:
        payload = f.read()
    with open(args.output, "wb") as f:
        f.write(build(payload, args.method, args.key & 0xFF))


if __name__ == "__main__":
    main()
