#!/usr/bin/env python3
# Writes the small textures of the graphic tests (run in this folder).
import struct, zlib

def png(name, width, height, pixel):
    rows = b''
    for y in range(height):
        rows += b'\0' + b''.join(struct.pack('>I', pixel(x, y))[1:] + struct.pack('>I', pixel(x, y))[:1]
                                 for x in range(width))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    with open(name, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(rows)))
        f.write(chunk(b'IEND', b''))

RED, GREEN, BLUE, WHITE, YELLOW = 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFF00
CLEAR = 0x00000000

# Pixels are 0xAARRGGBB.
png('quads.png', 8, 8, lambda x, y: [[RED, GREEN], [BLUE, WHITE]][y // 4][x // 4])
png('holes.png', 8, 8, lambda x, y: WHITE if x < 4 else CLEAR)
png('atlas.png', 16, 16, lambda x, y: [[RED, GREEN], [BLUE, YELLOW]][y // 8][x // 8])
# 4-pixel borders: red corners, green edges, a blue centre.
def frame(x, y):
    edgeX = x < 4 or x >= 8
    edgeY = y < 4 or y >= 8
    return RED if edgeX and edgeY else GREEN if edgeX or edgeY else BLUE
png('frame.png', 12, 12, frame)
# A ring: transparent in the corners and the middle.
def ring(x, y):
    inCorner = (x < 4 or x >= 8) and (y < 4 or y >= 8)
    inMiddle = 4 <= x < 8 and 4 <= y < 8
    return CLEAR if inCorner or inMiddle else WHITE
png('ring.png', 12, 12, ring)
# A 4 x 4 white spark for the particle scenes.
png('spark.png', 4, 4, lambda x, y: WHITE)

def pvr(name, width, height, pixel, mask_rows):
    """An uncompressed 8-8-8-8 PVR (bytes R, G, B, A) followed by its hit mask:
    a 32-bit offset per row, then each row's run lengths, outside first."""
    data = b''.join(bytes([(p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24])
                    for p in (pixel(x, y) for y in range(height) for x in range(width)))
    header = struct.pack('<13I', 52, height, width, 0, 18, len(data), 32,
                         0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x21525650, 1)
    offsets, runs = b'', b''
    for row in mask_rows:
        offsets += struct.pack('<I', 4 * height + len(runs))
        runs += bytes(row)
    with open(name, 'wb') as f:
        f.write(header + data + offsets + runs)

# Opaque red on the left, transparent on the right; the mask is a 4 x 4
# square in the middle and the whole bottom row, across both halves.
pvr('masked.pvr', 8, 8, lambda x, y: RED if x < 4 else CLEAR,
    [[8], [8], [2, 4, 2], [2, 4, 2], [2, 4, 2], [2, 4, 2], [8], [0, 8]])
