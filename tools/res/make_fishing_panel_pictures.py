#!/usr/bin/env python3
"""Writes the fishing panels' placeholder pictures: plain tinted rectangles of the sizes the panels
lay out with, and the sprite-frame sheet res/UI/UI5.plist + UI5.png for the frames they take by
name. Run from the repository root; existing files are left as they are."""
import os
import struct
import zlib

ROOT = 'res/res'


def png(path, w, h, rgba):
    path = os.path.join(ROOT, path)
    if os.path.exists(path):
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    row = b'\x00' + bytes(rgba) * w
    raw = row * h

    def chunk(kind, data):
        c = struct.pack('>I', len(data)) + kind + data
        return c + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


# Picture files: (name, width, height).
FILES = [
    ('Img_Transparent.png', 4, 4), ('UI/enterbuttom-01.png', 140, 56), ('UI/enterbuttom-02.png', 140, 56),
    ('UI/Promptbox-01.png', 320, 180), ('UI/topbg.png', 130, 140), ('UI/chatBgr.png', 420, 40),
    ('UI/handrect.png', 200, 80), ('UI/JPreward-01.png', 197, 1080), ('UI/JPreward-02.png', 260, 90),
    ('UI/JPreward-03.png', 260, 90), ('UI/JPreward-05.png', 200, 60),
    ('UI/JPreward-06.png', 1970, 60), ('UI/JPrewardArrow.png', 30, 40), ('UI/guesspearllist1.png', 441, 60),
    ('UI/guesspearlmask2.png', 60, 60), ('UI/labanum.png', 28, 1012), 
    ('UI/Mask-02.png', 30, 46), ('UI/Mask-03.png', 450, 800), ('white.png', 450, 800),
    ('UI/TurntablePointer.png', 70, 70), ('UI/s03.png', 450, 800),
    ('UI/usercoin.png', 220, 30), ('UI/Bettingbotton.png', 90, 380), ('UI/Record.png', 120, 160),
    ('UI/Profit.png', 120, 60), ('UI/Record-01.png', 330, 16), ('UI/X.png', 40, 40),
    ('UI/GuessTurntable.png', 240, 240), ('UI/dddiallight1.png', 90, 90), ('UI/Castbg.png', 200, 160),
    ('UI/Castbg-01.png', 120, 30), ('UI/Castbg-02.png', 120, 30), ('UI/Repeat-01.png', 70, 50),
    ('UI/Repeat-02.png', 70, 50), ('fonts/profit-01.png', 165, 23), ('fonts/profit-02.png', 165, 23),
    ('fonts/redup.png', 30, 30), ('fonts/snumred.png', 242, 25), ('fonts/snumgreen.png', 242, 25),
    ('fonts/snumyellow.png', 242, 25), ('fonts/snumblue.png', 242, 25),
]
for phase in range(4):
    FILES.append(('UI/time%d.png' % phase, 60, 24))
for phase in range(1, 4):
    FILES.append(('UI/timenum-0%d.png' % phase, 110, 14))
for i in range(1, 7):
    FILES += [('UI/Betting0%d-01.png' % i, 80, 48), ('UI/Betting0%d-02.png' % i, 80, 48), ('UI/JP-0%d.png' % i, 40, 40)]
for i in range(1, 5):
    FILES += [('UI/Bait0%d-01.png' % i, 70, 50), ('UI/Bait0%d-02.png' % i, 70, 50), ('UI/Cost0%d.png' % i, 30, 30)]
FILES += [('UI/Cast-01.png', 80, 48), ('UI/Cast-02.png', 80, 48)]
# The side-menu, torpedo and quick-bar layouts' pictures.
for name, w, h in [('side_close', 30, 80), ('side_open', 30, 80), ('side_exit', 60, 60), ('side_daoju', 60, 60),
                   ('side_setup', 60, 60), ('help_left', 50, 60), ('help_right', 50, 60), ('exit_sure', 140, 60),
                   ('exit_cancel', 140, 60), ('tip_buy', 150, 60), ('tip_sure', 150, 60), ('key', 44, 44),
                   ('key_delete', 90, 44), ('key_clear', 90, 44), ('key_finish', 90, 44), ('input_bg', 240, 50),
                   ('send', 150, 60), ('torpedo_bg', 350, 420), ('torpedo_give', 120, 50), ('torpedo_buy', 120, 50),
                   ('torpedo_slot', 64, 64), ('torpedo_strip', 360, 80), ('torpedo_toggle', 60, 60)]:
    FILES.append(('UI/%s.png' % name, w, h))
for i in range(1, 4):
    FILES.append(('UI/help_%d.png' % i, 560, 300))
for k in range(1, 6):
    FILES += [('UI/torpedo_%d.png' % k, 56, 56), ('UI/torpedo_name_%d.png' % k, 120, 30)]

# Sprite frames taken by name: (name, width, height), packed in rows of one sheet.
FRAMES = [('dial.png', 240, 240), ('ppointer.png', 40, 120), ('dddiallight.png', 90, 90), ('redup.png', 30, 30),
          ('BackFont.png', 40, 40), ('InDoorFont.png', 40, 40), ('handdialbgr.png', 240, 240),
          ('handdialbgr1.png', 60, 60), ('padialbgr.png', 240, 240), ('padialbgr1.png', 60, 60),
          ('padialbgr2.png', 60, 60), ('coinrect.png', 520, 220), ('dpreward02.png', 180, 50),
          ('guesspearlbgr.png', 64, 64), ('guesspearlrect.png', 64, 64), ('guesspearllight.png', 64, 64),
          ('guesspearllist.png', 588, 60), ('box_btn_pre.png', 50, 60), ('box_btn_next.png', 50, 60),
          ('Img_Transparent.png', 4, 4), ('supersky_30.png', 120, 40), ('superhell_30.png', 120, 40)]
for k in range(1, 6):
    FRAMES += [('torpedo_%d.png' % k, 80, 80), ('torpedo_level_%d.png' % k, 80, 24)]


def sheet():
    plist = os.path.join(ROOT, 'UI/UI5.plist')
    if os.path.exists(plist):
        return
    width, x, y, row_h, placed = 1024, 0, 0, 0, []
    for name, w, h in FRAMES:
        if x + w > width:
            x, y, row_h = 0, y + row_h, 0
        placed.append((name, x, y, w, h))
        x += w
        row_h = max(row_h, h)
    height = y + row_h
    png('UI/UI5.png', width, height, (90, 110, 150, 255))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>', '<key>frames</key>', '<dict>']
    for name, fx, fy, w, h in placed:
        lines += ['<key>%s</key>' % name, '<dict>',
                  '<key>frame</key><string>{{%d,%d},{%d,%d}}</string>' % (fx, fy, w, h),
                  '<key>offset</key><string>{0,0}</string>', '<key>rotated</key><false/>',
                  '<key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>' % (w, h),
                  '<key>sourceSize</key><string>{%d,%d}</string>' % (w, h), '</dict>']
    lines += ['</dict>', '<key>metadata</key>', '<dict>', '<key>format</key><integer>2</integer>',
              '<key>textureFileName</key><string>UI5.png</string>',
              '<key>size</key><string>{%d,%d}</string>' % (width, height), '</dict>', '</dict>', '</plist>']
    with open(plist, 'w') as f:
        f.write('\n'.join(lines) + '\n')


for name, w, h in FILES:
    png(name, w, h, (120, 140, 170, 255))
sheet()
