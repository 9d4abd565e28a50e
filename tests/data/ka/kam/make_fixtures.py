#!/usr/bin/env python3
"""Writes the sample maps and the fuzz seeds in this folder.

The bytes are laid out here by hand, field by field, so the reader is checked
against an independent writer. Run from anywhere: python3 make_fixtures.py
"""
import bz2
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(buf, fmt, at, *values):
    struct.pack_into("<" + fmt, buf, at, *values)


def text(s, utf8=False):
    return (s.encode("utf-8") if utf8 else s.encode("cp1251")) + b"\0"


def sample_payload():
    width, height = 5, 4
    # 20 cells: 7 of code 5, 3 of code 4, 10 of code 2
    terrain = bytes([5, 6, 4, 2, 2, 9])

    objects = bytearray(12)
    put(objects, "HHBB", 0, 3, 1, 17, 2)
    put(objects, "HHBB", 6, 4, 3, 200, 9)

    building = bytearray(358)
    put(building, "HHBBBB", 0, 2, 3, 1, 4, 2, 0xAA)
    put(building, "H", 8, 1)  # first local event
    put(building, "H", 8 + 2 * 63, 0xBEEF)  # last local event
    put(building, "H", 136, 300)  # first item
    put(building, "BBB", 264 + 3 * 5, 14, 2, 9)  # last barracks slot
    put(building, "HHH", 282, 250, 25000, 0x1234)
    put(building, "BBBBBBBB", 288, 1, 3, 2, 0x55, 0, 7, 1, 4)
    put(building, "6B", 296, 1, 2, 3, 4, 5, 6)
    put(building, "IH", 302, 0xDEADBEEF, 0xCAFE)
    put(building, "6B", 308, 11, 12, 13, 14, 15, 16)
    put(building, "BBB", 314, 21, 4, 99)  # first garrison slot
    put(building, "BHHB", 332, 25, 100, 50000, 2)
    put(building, "4b", 338, -3, 0, 2, 3)
    put(building, "BB", 350, 200, 255)
    put(building, "BB", 356, 1, 1)

    army = bytearray(89)
    put(army, "HHBB", 0, 1, 2, 0x11, 42)
    put(army, "I", 9, 0x01020304)
    put(army, "BBHHH", 13, 3, 1, 0x7777, 1500, 65535)
    put(army, "BBB", 25, 0, 33, 9)
    put(army, "BBB", 28 + 3 * 5, 60, 2, 250)  # last troop slot
    put(army, "3B", 50, 7, 8, 9)
    put(army, "BBBBBB", 58, 4, 2, 1, 6, 1, 1)
    put(army, "B4b", 64, 4, -1, -2, 3, -3)
    put(army, "BBBB", 69, 80, 7, 150, 1)
    put(army, "BBBBBBBBBB", 76, 1, 1, 1, 1, 0x99, 1, 5, 1, 12, 3)
    put(army, "HB", 86, 0xABCD, 0xEF)

    points = bytearray(99 * 2)
    put(points, "HHBB", 0, 4, 0, 0, 8)
    put(points, "BBB", 38, 24, 0, 1)
    put(points, "HHBB", 99, 1, 3, 0, 9)
    put(points, "HHH", 99 + 8, 1, 2, 0xFFFF)
    put(points, "BBB", 99 + 38, 0, 3, 0)
    put(points, "B", 99 + 98, 0x5A)

    pic0 = struct.pack("<HHHH", 2, 1, 0x0000, 0x0F00)
    events = bytearray(171 * 2)
    put(events, "BBIHHB", 0, 3, 1, 1440 * 31, 7, 24, 2)
    put(events, "HH", 11, 5, 600)
    put(events, "H", 23, 0x2323)
    put(events, "3B", 30, 1, 2, 3)
    put(events, "I", 57, 0x80000001)
    put(events, "H", 77, 2)
    put(events, "8B", 128, 1, 2, 3, 4, 5, 6, 7, 8)
    put(events, "H", 138, 2)
    put(events, "BB", 140, 0, 1)
    put(events, "B", 150, 1)
    put(events, "H", 163, len(pic0))
    put(events, "6B", 165, 1, 2, 3, 4, 5, 6)
    e1 = 171
    put(events, "BB", e1, 0, 2)
    put(events, "B", e1 + 146, 1)  # army_at_home
    put(events, "B", e1 + 149, 1)  # repeat_after_yes

    named = [("Гром", 31), ("Ilsa", 45)]

    sections = [terrain, bytes(objects), bytes(building), bytes(army), bytes(points), bytes(events)]
    header = bytearray(303)
    header[0:8] = b"MapLDV V"
    header[8:12] = bytes([0x2E, 0x34, 0x0D, 0x0A])
    put(header, "III", 12, width, height, 0x20202020)
    put(header, "I", 24, 303 + sum(map(len, sections)) + 8)
    for i, s in enumerate(sections):
        put(header, "I", 28 + 4 * i, len(s))
    put(header, "II", 52, 0x52525252, 1440 * 30 + 600)
    # Knight: start cell (10, 11), gold 3000, mana 50, first troop (12, 1, 30)
    k = 60
    put(header, "6B", k, 1, 2, 3, 4, 5, 6)
    put(header, "II", k + 8, 3000, 50)
    put(header, "B", k + 16, 0)
    put(header, "BBB", k + 19, 12, 1, 30)
    put(header, "HH", k + 37, 10, 11)
    put(header, "3B", k + 41, 7, 8, 9)
    # Ranger: start cell (0, 3)
    put(header, "HH", 160 + 37, 0, 3)
    put(header, "HIHI", 210, 2, 0x21212121, 1, 0x21821821)
    for i in range(4):
        for j in range(4):
            put(header, "b", 222 + 4 * i + j, (i - j) if abs(i - j) <= 3 else 0)
    put(header, "B", 238, len(named))
    for i in range(32):
        header[239 + i] = 100 + i
    for i, (_, kind) in enumerate(named):
        header[239 + i] = kind
    put(header, "B7B", 271, 2, 1, 0, 1, 1, 0, 0, 1)
    put(header, "IB", 279, 0x27927927, 0x83)
    scenario_picture = b"\x01\x02\x03\x04\x05"
    put(header, "IB", 284, len(scenario_picture), 17)

    texts = b"".join([
        text("Тихая долина"),
        text("Описание#\\вторая строка"),
        text("Кампания"),
        text("next.KAm"),
        text("Замок"), text("Барон"), text(""),
        text("Ω Legion", utf8=True), text("Vask"), text("Roams  the hills"),
        text("Огонь на мельнице%+burnt"), text("Тушить?"), text("Мельница  горит."),
        text("Gate%-open=/key"), text(""), text("Closed"),
        text(named[0][0]), text(named[1][0]),
    ])
    return (bytes(header) + b"".join(sections) + bytes([0x08, 0x3E, 0x2D, 0x54, 0x65, 0x78, 0x74, 0x2D])
            + texts + scenario_picture + pic0)


def container(payload, scramble=False):
    head = b"AIpf" + bytes([0x0D, 0x0A, 0x13, 1 if scramble else 0]) + struct.pack("<I", len(payload))
    body = bytearray(bz2.compress(payload, 9))
    if scramble:
        for i in range(len(body)):
            body[i] ^= (i + 1) & 0xFF
    return head + bytes(body)


def chunked(payload, chunk_kib):
    head = b"AIpf"
    head = b"A\x01pf" + bytes([chunk_kib, 0, 0x13, 0]) + struct.pack("<I", len(payload))
    size = chunk_kib * 1024
    out = bytearray(head)
    for i in range(len(payload) // size + 1):
        c = bz2.compress(payload[i * size:(i + 1) * size], 9)
        out += struct.pack("<I", len(c)) + c
    return bytes(out)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    payload = sample_payload()
    single = container(payload)
    write("sample_payload.bin", payload)
    write("sample.KAm", single)
    write("sample_scrambled.KAm", container(payload, scramble=True))
    write("sample_chunked.KAm", chunked(payload, 1))

    os.makedirs(os.path.join(HERE, "seeds"), exist_ok=True)
    seeds = {
        "bare_payload": payload,
        "single": single,
        "scrambled": container(payload, scramble=True),
        "chunked": chunked(payload, 1),
        "empty_map": sample_empty(),
        "truncated_container": single[: len(single) // 2],
        "truncated_payload": payload[:700],
        "short_header": payload[:302],
    }
    for name, data in seeds.items():
        write(os.path.join("seeds", name), data)


def sample_empty():
    header = bytearray(303)
    header[0:8] = b"MapLDV V"
    header[8:12] = bytes([0x2E, 0x34, 0x0D, 0x0A])
    put(header, "I", 24, 311)
    return container(bytes(header) + bytes([0x08, 0x3E, 0x2D, 0x54, 0x65, 0x78, 0x74, 0x2D]) + b"\0" * 4)


if __name__ == "__main__":
    main()
