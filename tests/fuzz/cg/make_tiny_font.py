#!/usr/bin/env python3
# Writes tiny.ttf, the smallest TrueType font the face layer accepts: glyph 0 empty, glyph 1 a
# square of lines ("A"), glyph 2 two contours of quadratic curves ("B"); 1000 units per em,
# ascender 800, descender -200, line gap 100. Usage: make_tiny_font.py OUT
import struct, sys


def glyph(contours):
    pts=[p for c in contours for p in c]
    xs=[p[0] for p in pts]; ys=[p[1] for p in pts]
    out=struct.pack('>hhhhh', len(contours), min(xs), min(ys), max(xs), max(ys))
    end=-1
    for c in contours:
        end+=len(c); out+=struct.pack('>H', end)
    out+=struct.pack('>H',0)
    out+=bytes([1 if p[2] else 0 for p in pts])
    px=0
    for p in pts: out+=struct.pack('>h', p[0]-px); px=p[0]
    py=0
    for p in pts: out+=struct.pack('>h', p[1]-py); py=p[1]
    if len(out)%2: out+=b'\0'
    return out
g=[b'', glyph([[(100,0,1),(900,0,1),(900,800,1),(100,800,1)]]),
   glyph([[(100,0,1),(500,800,0),(900,0,1)],[(300,100,1),(500,300,0),(700,100,0)]])]
glyf=b''.join(g); loca=[0]
for x in g: loca.append(loca[-1]+len(x))
tables={}
tables[b'head']=struct.pack('>IIIIHHqqhhhhHHhhh',0x10000,0x10000,0,0x5F0F3CF5,0,1000,0,0,0,0,1000,800,0,8,2,1,0)
tables[b'hhea']=struct.pack('>IhhhHhhhhhhhhhhhH',0x10000,800,-200,100,1000,0,0,1000,1,0,0,0,0,0,0,0,3)
tables[b'maxp']=struct.pack('>IHHHHHHHHHHHHHH',0x10000,3,8,3,0,0,2,0,0,0,0,0,0,0,0)
tables[b'hmtx']=struct.pack('>HhHhHh',500,0,1000,100,1000,100)
tables[b'loca']=b''.join(struct.pack('>I',x) for x in loca)
tables[b'glyf']=glyf
# cmap format 4 with segments 'A'-'B' -> 1, and the end segment.
seg=struct.pack('>HHHHH',4,0,0,0,0)
ends=[0x42,0xFFFF]; starts=[0x41,0xFFFF]; deltas=[(1-0x41)&0xFFFF,1]; offs=[0,0]
sub=struct.pack('>HHHHHHH',4,16+8*2,0,4,4,1,0)+b''.join(struct.pack('>H',x) for x in ends)+b'\0\0'+b''.join(struct.pack('>H',x) for x in starts)+b''.join(struct.pack('>H',x) for x in deltas)+b''.join(struct.pack('>H',x) for x in offs)
tables[b'cmap']=struct.pack('>HHHHI',0,1,3,1,12)+sub
tags=sorted(tables)
n=len(tags)
out=struct.pack('>IHHHH',0x10000,n,64,2,n*16-64)
off=12+16*n; body=b''
for t in tags:
    d=tables[t]
    out+=struct.pack('>4sIII',t,0,off+len(body),len(d))
    body+=d+b'\0'*((-len(d))%4)
open(sys.argv[1],'wb').write(out+body)
