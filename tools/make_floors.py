#!/usr/bin/env python3
"""Writes the floors of the two towers into res/data/map.csv: the tower (templates 1 to 50, floors
1 to 50) and the hard tower (templates 101 to 150, the same floors seven monster levels higher, up to the level of the last floor), each
a random floor of the floor generator, whose floor number decides what it holds. The
tower choice offers a tower at every tenth floor from 1 (templates 1, 11, ..., 41 and 101, ...,
141). The other rows of the table (the extra area, the endless floors) are kept as they stand, in
their order, after the towers. Running it again gives the same file.

    python3 tools/make_floors.py [res folder]
"""
import csv
import io
import os
import sys

RES = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res")
PATH = os.path.join(RES, "data", "map.csv")

FLOORS = 50
TOWERS = ((1, 0), (101, 7))  # first template id, monster levels above the floor number

# The name of each band of ten floors, and the music of the band.
BANDS = (("map_1001", "tower_1.mp3"), ("map_1006", "tower_2.mp3"), ("map_1005", "tower_2.mp3"),
         ("map_1011", "tower_3.mp3"), ("map_1012", "tower_3.mp3"))

# Drop sets of the chests and the monsters (drop groups of data/drop.csv), the same on every floor.
DROPS = ["1,6;2,3;3,1", "2,5;3,4;4,1", "3,3;4,2;5,1", "1,8;6,2", "7", "8", "9", "4,2;5,3;10,1", "1,9;6,1",
         "2,6;6,2", "3,5;4,3", "5,4;10,2"]

def monsters(floor):
    common = [1001, 1002, 1003, 1004, 1005]
    low = min(len(common) - 2, (floor - 1) // 6)
    ids = common[low:low + 3]
    if floor >= 4:
        ids.append(2001)
    if floor >= 8:
        ids.append(2002)
    if floor >= 11:
        ids.append(3001)
    return ";".join(str(i) for i in ids)


def traps(floor):
    first = min(5, (floor - 1) // 8 + 1)
    return ";".join(str(i) for i in range(first, min(6, first + 2) + 1))


def tower_rows(first, above):
    for floor in range(1, FLOORS + 1):
        template = first + floor - 1
        name, music = BANDS[min(len(BANDS) - 1, (floor - 1) // 10)]
        level = min(50, floor + above)
        following = str(template + 1) if floor < FLOORS else ""
        rainbow = ";".join(str(first + f - 1) for f in (floor + 2, floor + 3) if f <= FLOORS) if floor % 7 == 3 else ""
        yield ([str(template), name, "floor_%d" % floor, music, "", "0", "0", "1", str(floor), str(level),
                str(1 + floor % 5), str(min(15, floor // 5)), following, monsters(floor), traps(floor), rainbow]
               + DROPS + ["0", "", "", "", ""])


def main():
    with open(PATH, encoding="utf-8", newline="") as f:
        text = f.read()
    title, rest = text.split("\n", 1)
    rows = list(csv.reader(io.StringIO(rest)))
    header, body = rows[0], [r for r in rows[1:] if r]
    generated = {first + f for first, _ in TOWERS for f in range(FLOORS)}
    kept = [r for r in body if int(r[0]) not in generated]
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(header)
    for first, above in TOWERS:
        for row in tower_rows(first, above):
            writer.writerow(row)
    for row in kept:
        writer.writerow(row)
    with open(PATH, "w", encoding="utf-8", newline="") as f:
        f.write(title + "\n" + out.getvalue())


if __name__ == "__main__":
    main()
