#!/usr/bin/env python3
"""Makes the damaged-file corpus from valid classic TIFFs.

    make_corpus.py OUTPUT_FOLDER VALID.tif|FOLDER...

Each valid file yields files cut at every structure boundary (header, each directory entry,
each value outside the directory, strip and tile data, GeoKey parameters), files with
flipped bytes in directory entries, absurd sizes, counts, offsets and byte counts, wrong tag
types, and GeoKey directories whose counts, offsets and locations point outside their tags.
Valid files of unusual layouts (tiles of odd sizes, strips of mixed sizes, data out of
order) are made from scratch. The valid inputs are copied too, as controls. The output
folder is emptied first. Everything is deterministic.
"""

import os
import struct
import sys
import zlib

TYPE_SIZES = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 6: 1, 7: 1, 8: 2, 9: 4, 10: 8, 11: 4, 12: 8, 13: 4, 16: 8, 17: 8, 18: 8}
SHORT, LONG, DOUBLE, ASCII = 3, 4, 12, 2

WIDTH, LENGTH, BITS, COMPRESSION, PHOTOMETRIC = 256, 257, 258, 259, 262
STRIP_OFFSETS, SAMPLES, ROWS_PER_STRIP, STRIP_BYTES = 273, 277, 278, 279
PLANAR, TILE_WIDTH, TILE_LENGTH, TILE_OFFSETS, TILE_BYTES, SAMPLE_FORMAT = 284, 322, 323, 324, 325, 339
GEO_DIRECTORY, GEO_DOUBLES, GEO_ASCII = 34735, 34736, 34737
PIXEL_SCALE, TIEPOINTS = 33550, 33922

ABSURD_32 = [0, 1, 2, 15, 17, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF]
# Layout values near the ends of the 32-bit range, where counts of strips and tiles overflow;
# 2^32 - 1 rows per strip is the library's default, written out by some programs.
EXTREME_LAYOUT = [0xFFFFFFFE, 0xFFFFFFF0, 0x80000001, 0xFFFF0000]
ABSURD_16 = [0, 1, 2, 8, 15, 17, 32, 0x7FFF, 0xFFFF]
WRONG_TYPES = [0, 1, 2, 3, 4, 5, 7, 11, 12, 13, 16, 99]


class Entry:
    def __init__(self, tag, type_, count, data, position, value_offset):
        self.tag, self.type, self.count, self.data = tag, type_, count, data
        self.position = position          # of the 12-byte entry in the file
        self.value_offset = value_offset  # of the values outside the directory, or None


class Tiff:
    """A parsed little- or big-endian classic TIFF: its first directory and image data."""

    def __init__(self, data):
        if data[:4] not in (b"II*\0", b"MM\0*"):
            raise ValueError("not a classic TIFF")
        self.data = data
        self.order = "<" if data[:2] == b"II" else ">"
        self.ifd = self.u32(4)
        self.entries = []
        for i in range(self.u16(self.ifd)):
            position = self.ifd + 2 + 12 * i
            tag, type_, count = struct.unpack(self.order + "HHI", data[position:position + 8])
            size = TYPE_SIZES.get(type_, 1) * count
            if size <= 4:
                self.entries.append(Entry(tag, type_, count, data[position + 8:position + 8 + size], position, None))
            else:
                offset = self.u32(position + 8)
                self.entries.append(Entry(tag, type_, count, data[offset:offset + size], position, offset))
        self.tiled = self.entry(TILE_OFFSETS) is not None
        offsets = self.values(TILE_OFFSETS if self.tiled else STRIP_OFFSETS)
        counts = self.values(TILE_BYTES if self.tiled else STRIP_BYTES)
        self.chunks = [data[o:o + c] for o, c in zip(offsets, counts)]
        self.chunk_spans = list(zip(offsets, counts))

    def u16(self, at):
        return struct.unpack(self.order + "H", self.data[at:at + 2])[0]

    def u32(self, at):
        return struct.unpack(self.order + "I", self.data[at:at + 4])[0]

    def entry(self, tag):
        return next((e for e in self.entries if e.tag == tag), None)

    def values(self, tag):
        e = self.entry(tag)
        if e is None:
            return []
        code = {1: "B", 3: "H", 4: "I", 16: "Q"}.get(e.type)
        return list(struct.unpack(self.order + code * e.count, e.data)) if code else []

    def pack(self, code, *values):
        return struct.pack(self.order + code, *values)


def patched(data, at, new):
    return data[:at] + new + data[at + len(new):]


def layout(order, entries, chunks, chunk_tags, byte_counts=None, chunk_order=None, next_ifd=0):
    """A new file: header, directory, values, then the chunks (in chunk_order). entries are
    (tag, type, count, data) and come out in the order given; the chunk tags' values are
    filled in here."""
    offsets_tag, counts_tag = chunk_tags
    entries = [list(e) for e in entries]
    for e in entries:
        if e[0] == offsets_tag:
            e[1:4] = [LONG, len(chunks), b"\0" * 4 * len(chunks)]
        if e[0] == counts_tag:
            counts = byte_counts if byte_counts is not None else [len(c) for c in chunks]
            e[1:4] = [LONG, len(counts), struct.pack(order + "I" * len(counts), *counts)]
    position = 8 + 2 + 12 * len(entries) + 4
    value_at = []
    for e in entries:
        if len(e[3]) > 4:
            position += position & 1
            value_at.append(position)
            position += len(e[3])
        else:
            value_at.append(None)
    chunk_at = [0] * len(chunks)
    for index in (chunk_order or range(len(chunks))):
        chunk_at[index] = position
        position += len(chunks[index])
    for e in entries:
        if e[0] == offsets_tag:
            e[3] = struct.pack(order + "I" * len(chunks), *chunk_at)
    out = bytearray(b"II*\0" if order == "<" else b"MM\0*")
    out += struct.pack(order + "I", 8)
    out += struct.pack(order + "H", len(entries))
    for e, at in zip(entries, value_at):
        inline = e[3] if at is None else struct.pack(order + "I", at)
        out += struct.pack(order + "HHI", e[0], e[1], e[2]) + inline.ljust(4, b"\0")
    out += struct.pack(order + "I", next_ifd)
    for e, at in zip(entries, value_at):
        if at is not None:
            out += b"\0" * (at - len(out))
            out += e[3]
    for index in (chunk_order or range(len(chunks))):
        out += b"\0" * (chunk_at[index] - len(out))
        out += chunks[index]
    return bytes(out)


def relaid(tiff, **options):
    tags = (TILE_OFFSETS, TILE_BYTES) if tiff.tiled else (STRIP_OFFSETS, STRIP_BYTES)
    entries = [(e.tag, e.type, e.count, e.data) for e in tiff.entries]
    return layout(tiff.order, options.pop("entries", entries), options.pop("chunks", tiff.chunks), tags, **options)


def sampled_chunk(tiff, index):
    """Cuts go into every chunk of small images, and into the first two and the last of
    images of many chunks."""
    return len(tiff.chunks) <= 8 or index in (0, 1, len(tiff.chunks) - 1)


def truncations(tiff):
    """The original file cut at every boundary of its structures, and a copy with the
    directory first cut inside its image data (so the directory survives the cut)."""
    data = tiff.data
    cuts = {0, 1, 2, 3, 4, 7, tiff.ifd, tiff.ifd + 1, tiff.ifd + 2}
    for e in tiff.entries:
        cuts |= {e.position, e.position + 2, e.position + 4, e.position + 8, e.position + 10}
        if e.value_offset is not None:
            cuts |= {e.value_offset, e.value_offset + len(e.data) // 2, e.value_offset + len(e.data) - 1}
    end_of_entries = tiff.ifd + 2 + 12 * len(tiff.entries)
    cuts |= {end_of_entries, end_of_entries + 2}
    for index, (offset, count) in enumerate(tiff.chunk_spans):
        if sampled_chunk(tiff, index):
            cuts |= {offset, offset + 1, offset + count // 2, offset + count - 1}
    for cut in sorted(c for c in cuts if c < len(data)):
        yield "cut-%d" % cut, data[:cut]
    front = relaid(tiff)
    body = len(front) - sum(len(c) for c in tiff.chunks)
    position = body
    for index, chunk in enumerate(tiff.chunks):
        for within in sorted({0, 1, len(chunk) // 2, len(chunk) - 1}):
            if 0 <= within < len(chunk) and sampled_chunk(tiff, index):
                yield "front-cut-chunk%d-at%d" % (index, within), front[:position + within]
        position += len(chunk)


def flipped_entries(tiff, thorough):
    patterns = [0xFF, 0x01, 0x80, 0x10]
    for index, e in enumerate(tiff.entries):
        for byte in range(12):
            if not thorough and byte % 3 != index % 3:
                continue
            pattern = patterns[(byte + index) % len(patterns)]
            at = e.position + byte
            yield "flip-tag%d-byte%d-%02x" % (e.tag, byte, pattern), patched(tiff.data, at, bytes([tiff.data[at] ^ pattern]))


def with_value(tiff, tag, value):
    """The file with one-value entry tag set to value, widened to LONG when it needs to be."""
    e = tiff.entry(tag)
    if e is None or e.value_offset is not None:
        return None
    if e.type == SHORT and value <= 0xFFFF:
        raw = tiff.pack("HH", SHORT, 1) + tiff.pack("H", value) + b"\0\0"
    else:
        raw = tiff.pack("HI", LONG, 1) + tiff.pack("I", value)
    return patched(tiff.data, e.position + 2, raw)


def absurd_values(tiff):
    for tag in (WIDTH, LENGTH, ROWS_PER_STRIP, TILE_WIDTH, TILE_LENGTH):
        for value in ABSURD_32:
            data = with_value(tiff, tag, value)
            if data:
                yield "tag%d-is-%d" % (tag, value), data
    for tag in (BITS, SAMPLES, COMPRESSION, PHOTOMETRIC, PLANAR, SAMPLE_FORMAT):
        for value in ABSURD_16:
            data = with_value(tiff, tag, value)
            if data:
                yield "tag%d-is-%d" % (tag, value), data
    size = len(tiff.data)
    offsets_tag, counts_tag = (TILE_OFFSETS, TILE_BYTES) if tiff.tiled else (STRIP_OFFSETS, STRIP_BYTES)
    for tag in (offsets_tag, counts_tag):
        e = tiff.entry(tag)
        if e is None or e.type not in (SHORT, LONG):
            continue
        width = TYPE_SIZES[e.type]
        base = e.value_offset if e.value_offset is not None else e.position + 8
        limit = 0xFFFF if e.type == SHORT else 0xFFFFFFFF
        for which in sorted({0, e.count - 1}):
            for value in (0, 1, size - 1, size, size + 1000, 0x7FFFFFFF, 0xFFFFFFFF):
                value = min(value, limit)
                raw = tiff.pack("H" if width == 2 else "I", value)
                yield "tag%d-item%d-is-%d" % (tag, which, value), patched(tiff.data, base + which * width, raw)
        for count in sorted({0, 1, max(e.count - 1, 0), e.count + 1, 0xFFFF, 0x3FFFFFFF}):
            if count != e.count:
                yield "tag%d-count-%d" % (tag, count), patched(tiff.data, e.position + 4, tiff.pack("I", count))
    # Strips of mixed sizes: byte counts swapped, shrunk and grown.
    counts = [len(c) for c in tiff.chunks]
    if len(counts) > 1:
        yield "chunk-counts-rotated", relaid(tiff, byte_counts=counts[1:] + counts[:1])
        yield "chunk-counts-first-halved", relaid(tiff, byte_counts=[counts[0] // 2] + counts[1:])
        yield "chunk-counts-last-doubled", relaid(tiff, byte_counts=counts[:-1] + [counts[-1] * 2])
        yield "chunk-counts-one-zero", relaid(tiff, byte_counts=counts[:1] + [0] + counts[2:])
        yield "chunks-swapped-data", relaid(tiff, chunks=tiff.chunks[1:] + tiff.chunks[:1])
    yield "chunks-out-of-order", relaid(tiff, chunk_order=list(reversed(range(len(tiff.chunks)))))
    # Directory-level damage.
    yield "entry-count-huge", patched(tiff.data, tiff.ifd, tiff.pack("H", 0xFFFF))
    yield "entry-count-zero", patched(tiff.data, tiff.ifd, tiff.pack("H", 0))
    yield "next-directory-loops", relaid(tiff, next_ifd=8)
    yield "next-directory-outside", relaid(tiff, next_ifd=0xFFFFFFF0)
    entries = [(e.tag, e.type, e.count, e.data) for e in tiff.entries]
    yield "entries-reversed", relaid(tiff, entries=list(reversed(entries)))
    yield "entries-duplicated", relaid(tiff, entries=entries + entries)


def extreme_layouts(tiff):
    length = tiff.values(LENGTH)
    near = [length[0] - 1, length[0] + 1] if length and length[0] > 1 else []
    for tag in (ROWS_PER_STRIP, TILE_WIDTH, TILE_LENGTH):
        for value in EXTREME_LAYOUT + (near if tag == ROWS_PER_STRIP else []):
            data = with_value(tiff, tag, value)
            if data:
                yield "tag%d-is-%d" % (tag, value), data


def flipped_data(tiff):
    """Damage inside the image data, where only the codecs see it: a few bytes of the first,
    a middle and the last chunk."""
    for index in sorted({0, len(tiff.chunks) // 2, len(tiff.chunks) - 1}):
        offset, count = tiff.chunk_spans[index]
        for within in sorted({0, count // 3, count - 2}):
            if 0 <= within < count - 1:
                at = offset + within
                yield "chunk%d-flipped-at%d" % (index, within), patched(tiff.data, at, bytes([tiff.data[at] ^ 0x5A, tiff.data[at + 1] ^ 0xFF]))


def wrong_types(tiff, thorough):
    for e in tiff.entries:
        important = e.tag in (WIDTH, LENGTH, BITS, STRIP_OFFSETS, STRIP_BYTES, TILE_OFFSETS, ROWS_PER_STRIP, GEO_DIRECTORY, GEO_DOUBLES, GEO_ASCII)
        if not thorough and not important:
            continue
        for type_ in WRONG_TYPES:
            if type_ != e.type:
                yield "type-tag%d-%d" % (e.tag, type_), patched(tiff.data, e.position + 2, tiff.pack("H", type_))


def geokey_damage(tiff, thorough):
    directory = tiff.entry(GEO_DIRECTORY)
    if directory is None or directory.type != SHORT or directory.value_offset is None:
        return
    base = directory.value_offset
    words = list(struct.unpack(tiff.order + "H" * directory.count, directory.data))
    keys = (len(words) - 4) // 4

    def with_word(index, value):
        return patched(tiff.data, base + 2 * index, tiff.pack("H", value & 0xFFFF))

    doubles = tiff.entry(GEO_DOUBLES)
    ascii_ = tiff.entry(GEO_ASCII)
    for value in (0, 2, 0xFFFF):
        yield "geo-version-%d" % value, with_word(0, value)
    for value in (0, keys + 1, keys * 4, 0xFFFF):
        yield "geo-key-count-%d" % value, with_word(3, value)
    for count in (0, 3, 4, max(directory.count - 1, 0), directory.count + 4):
        yield "geo-directory-count-%d" % count, patched(tiff.data, directory.position + 4, tiff.pack("I", count))
    for key in range(keys if thorough else min(keys, 3)):
        at = 4 + 4 * key
        key_id, location, count, offset = words[at:at + 4]
        yield "geo-key%d-id-zero" % key_id, with_word(at, 0)
        yield "geo-key%d-location-other-tag" % key_id, with_word(at + 1, WIDTH)
        yield "geo-key%d-location-directory" % key_id, with_word(at + 1, GEO_DIRECTORY)
        for location_tag, tag_entry in ((GEO_DOUBLES, doubles), (GEO_ASCII, ascii_), (GEO_DIRECTORY, directory)):
            length = tag_entry.count if tag_entry else 0
            damaged = with_word(at + 1, location_tag)
            yield "geo-key%d-in%d-past-end" % (key_id, location_tag), patched(damaged, base + 2 * (at + 2), tiff.pack("HH", 2, length))
            yield "geo-key%d-in%d-count-huge" % (key_id, location_tag), patched(damaged, base + 2 * (at + 2), tiff.pack("HH", 0xFFFF, 0))
            yield "geo-key%d-in%d-offset-huge" % (key_id, location_tag), patched(damaged, base + 2 * (at + 2), tiff.pack("HH", 1, 0xFFFF))
        if location == 0:
            yield "geo-key%d-inline-count-2" % key_id, with_word(at + 2, 2)
    if ascii_ is not None and ascii_.value_offset is not None:
        yield "geo-ascii-no-separators", patched(tiff.data, ascii_.value_offset, ascii_.data.replace(b"|", b"x"))
        yield "geo-ascii-count-zero", patched(tiff.data, ascii_.position + 4, tiff.pack("I", 0))
        for cut in (ascii_.value_offset, ascii_.value_offset + len(ascii_.data) // 2):
            yield "geo-ascii-cut-%d" % cut, tiff.data[:cut]
    if doubles is not None and doubles.value_offset is not None:
        yield "geo-doubles-count-zero", patched(tiff.data, doubles.position + 4, tiff.pack("I", 0))
        yield "geo-doubles-nan", patched(tiff.data, doubles.value_offset, b"\xff" * len(doubles.data))
        for cut in (doubles.value_offset, doubles.value_offset + 4):
            yield "geo-doubles-cut-%d" % cut, tiff.data[:cut]


def damaged_versions(tiff, thorough):
    yield from truncations(tiff)
    yield from geokey_damage(tiff, thorough)
    yield from extreme_layouts(tiff)
    # Large images (the real fixture of 500 x 500) get cuts and GeoKey damage only, so that
    # the corpus stays small enough for valgrind.
    if len(tiff.data) > 65536:
        return
    yield from flipped_entries(tiff, thorough)
    yield from absurd_values(tiff)
    yield from wrong_types(tiff, thorough)


# Valid files of unusual layouts, made here sample by sample.

def sample(x, y):
    return ((x * 7919 + y * 104729) % 40000) - 20000


def raw_samples(xs, ys, width, height, order):
    values = [sample(x, y) if x < width and y < height else 0 for y in ys for x in xs]
    return struct.pack(order + "h" * len(values), *values)


def base_entries(order, width, height, compression, extra):
    def one(tag, type_, value):
        return (tag, type_, 1, struct.pack(order + ("H" if type_ == SHORT else "I"), value))
    entries = [one(WIDTH, LONG, width), one(LENGTH, LONG, height), one(BITS, SHORT, 16),
               one(COMPRESSION, SHORT, compression), one(PHOTOMETRIC, SHORT, 1), one(SAMPLES, SHORT, 1),
               one(PLANAR, SHORT, 1), one(SAMPLE_FORMAT, SHORT, 2)]
    entries += [one(tag, type_, value) for tag, type_, value in extra]
    geo = [1, 1, 0, 2, 1024, 0, 1, 2, 2048, 0, 1, 4326]
    entries.append((GEO_DIRECTORY, SHORT, len(geo), struct.pack(order + "H" * len(geo), *geo)))
    return entries


def encode(data, compression, level):
    return zlib.compress(data, level) if compression == 8 else data


def tiled_file(width, height, tile_width, tile_length, compression, order="<"):
    chunks = []
    for ty in range(0, height, tile_length):
        for tx in range(0, width, tile_width):
            data = raw_samples(range(tx, tx + tile_width), range(ty, ty + tile_length), width, height, order)
            chunks.append(encode(data, compression, 1 + len(chunks) % 9))
    entries = base_entries(order, width, height, compression, [(TILE_WIDTH, LONG, tile_width), (TILE_LENGTH, LONG, tile_length)])
    entries += [(TILE_OFFSETS, LONG, 0, b""), (TILE_BYTES, LONG, 0, b"")]
    entries.sort()
    return layout(order, entries, chunks, (TILE_OFFSETS, TILE_BYTES))


def stripped_file(width, height, rows_per_strip, compression, padding=0, order="<", chunk_order=None, shared=False):
    chunks = []
    for first in range(0, height, rows_per_strip):
        rows = range(first, min(first + rows_per_strip, height))
        chunks.append(encode(raw_samples(range(width), rows, width, height, order), compression, 1 + len(chunks) % 9) + b"\xAB" * padding)
    entries = base_entries(order, width, height, compression, [(ROWS_PER_STRIP, LONG, rows_per_strip)])
    entries += [(STRIP_OFFSETS, LONG, 0, b""), (STRIP_BYTES, LONG, 0, b"")]
    entries.sort()
    return layout(order, entries, chunks, (STRIP_OFFSETS, STRIP_BYTES), chunk_order=chunk_order)


def unusual_layouts():
    for tile_width, tile_length in ((1, 1), (3, 5), (17, 9), (16, 16), (48, 8), (7, 40)):
        for compression in (1, 8):
            yield "tiles-%dx%d-c%d" % (tile_width, tile_length, compression), tiled_file(20, 13, tile_width, tile_length, compression)
    yield "tiles-big-endian-5x3", tiled_file(11, 7, 5, 3, 8, order=">")
    for rows in (1, 3, 7, 13, 100):
        yield "strips-mixed-deflate-rows%d" % rows, stripped_file(23, 13, rows, 8)
    yield "strips-padded", stripped_file(9, 10, 4, 1, padding=5)
    yield "strips-deflate-padded", stripped_file(9, 10, 4, 8, padding=3)
    yield "strips-out-of-order", stripped_file(15, 12, 5, 1, chunk_order=[2, 0, 1])
    yield "strips-big-endian-deflate", stripped_file(10, 9, 2, 8, order=">")


# Large images: a million samples and more, so that the job spreads them over the cores.
# Rows repeat with a shift, so Deflate keeps each file a few kilobytes.

def large_rows(width, height):
    base = [sample(x % 97, x // 97 % 2) for x in range(width + 251)]
    return [struct.pack("<" + "h" * width, *base[y % 251:y % 251 + width]) for y in range(height)]


def large_file(width, height, rows_per_strip=None, tile=None):
    rows = large_rows(width, height)
    extra = [(ROWS_PER_STRIP, LONG, rows_per_strip)] if rows_per_strip else [(TILE_WIDTH, LONG, tile), (TILE_LENGTH, LONG, tile)]
    entries = base_entries("<", width, height, 8, extra)
    chunks = []
    if rows_per_strip:
        for first in range(0, height, rows_per_strip):
            chunks.append(zlib.compress(b"".join(rows[first:first + rows_per_strip]), 9))
        tags = (STRIP_OFFSETS, STRIP_BYTES)
    else:
        for ty in range(0, height, tile):
            for tx in range(0, width, tile):
                lines = [rows[y][2 * tx:2 * (tx + tile)].ljust(2 * tile, b"\0") if y < height else b"\0" * (2 * tile)
                         for y in range(ty, ty + tile)]
                chunks.append(zlib.compress(b"".join(lines), 9))
        tags = (TILE_OFFSETS, TILE_BYTES)
    entries += [(tags[0], LONG, 0, b""), (tags[1], LONG, 0, b"")]
    entries.sort()
    return layout("<", entries, chunks, tags)


def large_versions():
    """Valid large files, and for each the damage that reaches the strips and tiles: cuts,
    layout values, offsets and byte counts, chunks mixed up, bytes flipped in the data."""
    bases = [("large-deflate-rows16", large_file(1024, 1024, rows_per_strip=16)),
             ("large-deflate-rows-default", large_file(1200, 1200, rows_per_strip=0xFFFFFFFF)),
             ("large-deflate-tiles256", large_file(1040, 1030, tile=256))]
    for stem, data in bases:
        yield "valid-" + stem, data
        tiff = Tiff(data)
        data_start = min(offset for offset, _ in tiff.chunk_spans)
        versions = [truncations(tiff), extreme_layouts(tiff), flipped_data(tiff), absurd_values(tiff)]
        for damage, damaged in (v for group in versions for v in group):
            # Directory-level damage is covered by the small files; here what reaches the data.
            if damage.startswith(("entr", "next-", "tag258", "tag259", "tag262", "tag277", "tag284", "tag339")):
                continue
            if damage.startswith("cut-") and int(damage[4:]) < data_start:
                continue
            yield "%s--%s" % (stem, damage), damaged


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    written = set()

    def write(name, data):
        if data is None or name in written:
            return
        written.add(name)
        with open(os.path.join(folder, name + ".tif"), "wb") as file:
            file.write(data)

    for name, data in unusual_layouts():
        write("valid-" + name, data)
    for name, data in large_versions():
        write(name, data)
    inputs = []
    for argument in sys.argv[2:]:
        if os.path.isdir(argument):
            inputs += sorted(os.path.join(argument, n) for n in os.listdir(argument) if n.endswith(".tif"))
        else:
            inputs.append(argument)
    for index, path in enumerate(inputs):
        stem = os.path.splitext(os.path.basename(path))[0]
        with open(path, "rb") as file:
            data = file.read()
        write("valid-" + stem, data)
        tiff = Tiff(data)
        # Every byte and type of every entry for a few files; a sample for the rest.
        thorough = index % 4 == 0 and len(data) <= 65536
        for damage, damaged in damaged_versions(tiff, thorough):
            write("%s--%s" % (stem, damage), damaged)
    print("make_corpus: %d files in %s" % (len(written), folder))


if __name__ == "__main__":
    main()
