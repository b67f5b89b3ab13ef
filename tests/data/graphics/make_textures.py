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
