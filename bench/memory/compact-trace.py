#!/usr/bin/env python3
"""Turns a raw allocation trace (written by the memory manager when
VELK_MEMORY_TRACE names a file) into the benchmark's compact form:
block numbers instead of addresses, varints, gzip.

    VELK_MEMORY_TRACE=/tmp/raw.trace scripts/run-demo.sh build/bin/VelkBox examples/demo
    bench/memory/compact-trace.py /tmp/raw.trace bench/memory/demo-trace.gz
"""
import gzip
import struct
import sys


def varint(value, out):
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return


def main(source, target):
    data = open(source, 'rb').read()
    live = {}  # address -> block number
    blocks = 0
    out = bytearray(b'VTRACE1\n')
    record = struct.Struct('<QQQ')
    for at in range(0, len(data) - 24, 25):
        kind = chr(data[at])
        pointer, result, size = record.unpack_from(data, at + 1)
        if kind == 'a':
            if not result:
                continue
            live[result] = blocks
            blocks += 1
            varint(size << 2, out)
        elif kind == 'f':
            number = live.pop(pointer, None)
            if number is None:
                continue  # made before the trace began
            varint((blocks - 1 - number) << 2 | 1, out)
        elif kind == 'r':
            number = live.pop(pointer, None)
            if number is None or not result:
                continue
            live[result] = number
            varint((blocks - 1 - number) << 2 | 2, out)
            varint(size, out)
    with gzip.open(target, 'wb', 9) as file:
        file.write(bytes(out))
    print(f'{blocks} blocks, {len(out)} bytes, {len(live)} still live at the end')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
