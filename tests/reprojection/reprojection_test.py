#!/usr/bin/python3
"""Reprojection by pardovex-batch checked against gdalwarp's exact transform on the same grid.

Usage: reprojection_test.py BATCH WORK_FOLDER CASE

The tiles are written here with GDAL: pieces of MODIS sinusoidal tiles, with samples whose
8-bit values under the default rule differ wherever the 16-bit ones do, so that comparing the
8-bit outputs compares the samples. gdalwarp's 16-bit output is mapped by pardovex-batch itself
(without reprojection), so that only the resampling is compared.
"""
import os
import shutil
import subprocess
import sys

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()
# Points past the poles have no place in the sinusoid: PROJ says so for each.
gdal.PushErrorHandler("CPLQuietErrorHandler")

BATCH, WORK, CASE = sys.argv[1:4]
SPHERE = "+proj=sinu +lon_0=0 +x_0=0 +y_0=0 +R=6371007.181 +units=m +no_defs"
TILE = 1111950.5197665554  # metres
EDGE = 1e-3  # pixels: positions closer than this to a source edge may go either way
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FALHA:", text)


def write_tile(path, h, v, size, samples, first_row=0, first_column=0, rows=None, columns=None):
    """A piece of the MODIS tile hHHvVV at size pixels per tile side, as an int16 GeoTIFF."""
    pixel = TILE / size
    rows = rows or size
    columns = columns or size
    west = -20015109.354 + h * TILE + first_column * pixel
    north = 10007554.677 - v * TILE - first_row * pixel
    data = samples(rows, columns)
    d = gdal.GetDriverByName("GTiff").Create(path, columns, rows, 1, gdal.GDT_Int16)
    d.SetGeoTransform([west, pixel, 0, north, 0, -pixel])
    sr = osr.SpatialReference()
    sr.ImportFromProj4(SPHERE)
    d.SetProjection(sr.ExportToWkt())
    d.GetRasterBand(1).WriteArray(data)
    d = None
    return data


def classes(rows, columns, seed=1, size=3, values=(100, 2600, 5100, 7600)):
    """Blocks of size pixels, each one of values: fields of classes."""
    rng = np.random.RandomState(seed)
    picks = rng.randint(0, len(values), size=(rows // size + 1, columns // size + 1))
    y, x = np.mgrid[0:rows, 0:columns]
    return np.asarray(values, dtype=np.int16)[picks[y // size, x // size]]


def distinct(rows, columns):
    """Neighbours 200 apart in one direction and 2600 in the other: every pixel stands out."""
    y, x = np.mgrid[0:rows, 0:columns]
    return (((x * 7 + y * 13) % 49) * 200 - 100).astype(np.int16)


def smooth(rows, columns):
    y, x = np.mgrid[0:rows, 0:columns]
    return (4000 + 3000 * np.sin(x / 9.0) * np.cos(y / 13.0)).astype(np.int16)


def run(*args):
    return subprocess.run([BATCH, "-q"] + list(args), capture_output=True, text=True)


def convert(source, output, *options):
    result = run("--rule=default", *options, source, output)
    check(result.returncode == 0, f"{output}: {result.returncode} {result.stderr}")
    return result


def read(path):
    d = gdal.Open(path)
    return d.ReadAsArray(), d.GetGeoTransform(), d.GetProjection()


def gdalwarp(source, ours, srs, resampling, name):
    """gdalwarp's exact output on our output's grid, mapped to 8 bits by pardovex-batch."""
    _, gt, _ = read(ours)
    d = gdal.Open(ours)
    width, height = d.RasterXSize, d.RasterYSize
    d = None
    te = [gt[0], gt[3] + height * gt[5], gt[0] + width * gt[1], gt[3]]
    warped16 = os.path.join(WORK, name + "-gdalwarp16.tif")
    warped8 = os.path.join(WORK, name + "-gdalwarp8.tif")
    # Where no source pixel reaches, a source without nodata leaves what MODIS leaves outside
    # any valid range, -32768 (65535 unsigned), as ours does; gdalwarp would write 0, a value.
    s = gdal.Open(source)
    band = s.GetRasterBand(1)
    unnamed = [] if band.GetNoDataValue() is not None else \
        ["-dstnodata", "65535" if band.DataType == gdal.GDT_UInt16 else "-32768"]
    s = None
    # Without -tap: the grid is ours already, and gdalwarp's snapping of a corner that is
    # a whole multiple but for the last bit can move it by a pixel.
    subprocess.run(["gdalwarp", "-q", "-overwrite", "-t_srs", srs, "-r", resampling, "-et", "0",
                    "-tr", repr(gt[1]), repr(-gt[5]), "-te"] + [repr(v) for v in te] + unnamed +
                   [source, warped16], check=True)
    convert(warped16, warped8)
    array, warped_gt, _ = read(warped8)
    check(np.allclose(warped_gt, gt, rtol=0, atol=1e-9 * max(abs(gt[0]), abs(gt[3]), 1)),
          f"{name}: gdalwarp chose another grid {warped_gt} than {gt}")
    return array


def source_positions(source, ours, corners=False):
    """PROJ's own position in source pixels of every output pixel centre (or corner)."""
    s = gdal.Open(source)
    o = gdal.Open(ours)
    sgt, gt = s.GetGeoTransform(), o.GetGeoTransform()
    ssr = osr.SpatialReference(wkt=s.GetProjection())
    tsr = osr.SpatialReference(wkt=o.GetProjection())
    for sr in (ssr, tsr):
        sr.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    transform = osr.CoordinateTransformation(tsr, ssr)
    extra, offset = (1, 0.0) if corners else (0, 0.5)
    j, i = np.mgrid[0:o.RasterYSize + extra, 0:o.RasterXSize + extra]
    x = gt[0] + (i + offset) * gt[1]
    y = gt[3] + (j + offset) * gt[5]
    points = np.asarray(transform.TransformPoints(np.column_stack([x.ravel(), y.ravel()])))
    u = ((points[:, 0] - sgt[0]) / sgt[1]).reshape(x.shape)
    v = ((points[:, 1] - sgt[3]) / sgt[5]).reshape(x.shape)
    return u, v


def near_edge(u, v):
    with np.errstate(invalid="ignore"):
        return (np.abs(u - np.round(u)) < EDGE) | (np.abs(v - np.round(v)) < EDGE) | ~np.isfinite(u) | ~np.isfinite(v)


def folder():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)


# The target CRSs: geographic, a UTM zone, a user's PROJ string.
CRSS = [
    ("wgs84", "EPSG:4326", 0.02),
    ("utm", "EPSG:32722", 2000),
    ("laea", "+proj=laea +lat_0=-15 +lon_0=-55 +datum=WGS84 +units=m +no_defs", 2000),
]


def case_near():
    """near: gdalwarp's pixels, but where a centre falls within EDGE of a source edge."""
    folder()
    source = os.path.join(WORK, "h13v10.tif")
    write_tile(source, 13, 10, 2400, distinct, 300, 500, 240, 300)
    for name, srs, coarse in CRSS:
        for resolution in (None, coarse):
            label = f"{name}-{'default' if resolution is None else 'coarse'}"
            ours = os.path.join(WORK, label + ".tif")
            options = ["--t_srs=" + srs] + ([f"--tr={resolution}"] if resolution else [])
            convert(source, ours, *options)
            mine, _, _ = read(ours)
            theirs = gdalwarp(source, ours, srs, "near", label)
            u, v = source_positions(source, ours)
            edge = near_edge(u, v)
            differ = mine != theirs
            print(f"{label}: {mine.shape}, {int(edge.sum())} centres at an edge, "
                  f"{int((differ & edge).sum())} of them differ")
            check(not (differ & ~edge).any(), f"{label}: {int((differ & ~edge).sum())} pixels differ from gdalwarp")


def case_seam():
    """A region across a tile seam: two neighbouring tiles merged and reprojected in one pass,
    gdalwarp's pixels from both tiles but where a centre falls within EDGE of a source edge."""
    folder()
    west, east = os.path.join(WORK, "h12v10.tif"), os.path.join(WORK, "h13v10.tif")
    write_tile(west, 12, 10, 2400, distinct, 300, 2250, 240, 150)
    write_tile(east, 13, 10, 2400, smooth, 300, 0, 240, 150)
    both = os.path.join(WORK, "both.vrt")
    subprocess.run(["gdalbuildvrt", "-q", both, west, east], check=True)
    for name, srs, coarse in CRSS:
        label = f"{name}-seam"
        ours = os.path.join(WORK, label + ".tif")
        result = run("--rule=default", "--mosaic", "--t_srs=" + srs, f"--tr={coarse}", west, east, ours)
        check(result.returncode == 0, f"{label}: {result.returncode} {result.stderr}")
        mine, _, _ = read(ours)
        theirs = gdalwarp(both, ours, srs, "near", label)
        u, v = source_positions(both, ours)
        edge = near_edge(u, v)
        differ = mine != theirs
        print(f"{label}: {mine.shape}, {int(edge.sum())} centres at an edge, {int((differ & edge).sum())} of them differ")
        check(not (differ & ~edge).any(), f"{label}: {int((differ & ~edge).sum())} pixels differ from gdalwarp")


def case_mode():
    """mode: gdalwarp's majority wherever no footprint corner is at an edge (ties included:
    both take the first sample to reach the top count, the box read row by row)."""
    folder()
    source = os.path.join(WORK, "h13v10.tif")
    samples = write_tile(source, 13, 10, 2400, classes, 300, 500, 240, 300)
    for name, srs, coarse in CRSS:
        for factor in (1, 3):
            label = f"{name}-mode-{factor}"
            ours = os.path.join(WORK, label + ".tif")
            convert(source, ours, "--t_srs=" + srs, f"--tr={coarse * factor / 2}", "-r", "mode")
            mine, _, _ = read(ours)
            theirs = gdalwarp(source, ours, srs, "mode", label)
            u, v = source_positions(source, ours, corners=True)
            edge = near_edge(u, v)
            edge = edge[:-1, :-1] | edge[1:, 1:]
            differ = mine != theirs
            print(f"{label}: {mine.shape}, {int(edge.sum())} footprints at an edge, {int((differ & edge).sum())} differ")
            check(not (differ & ~edge).any(), f"{label}: {int((differ & ~edge).sum())} pixels differ from gdalwarp")
            # Never a value the input does not have (or the empty pixels').
            allowed = set(np.unique(read_mapped(source, label))) | {mapped_empty()}
            check(set(np.unique(mine)) <= allowed, f"{label}: invented values {set(np.unique(mine)) - allowed}")
    del samples


def read_mapped(source, label):
    plain = os.path.join(WORK, label + "-plain.tif")
    convert(source, plain)
    return read(plain)[0]


def mapped_empty():
    """What an output pixel without a source shows, from a source without nodata: -32768
    under the default rule (the output's mask marks it)."""
    empty = os.path.join(WORK, "empty.tif")
    write_tile(empty, 13, 10, 2400, lambda r, c: np.full((r, c), -32768, np.int16), 0, 0, 1, 1)
    convert(empty, empty + "-8.tif")
    return int(read(empty + "-8.tif")[0].ravel()[0])


def case_bilinear():
    """bilinear and cubic: within one 8-bit step of gdalwarp's at about the source's size."""
    folder()
    source = os.path.join(WORK, "h13v10.tif")
    write_tile(source, 13, 10, 2400, smooth, 300, 500, 240, 300)
    for name, srs, _ in CRSS:
        for resampling in ("bilinear", "cubic"):
            label = f"{name}-{resampling}"
            ours = os.path.join(WORK, label + ".tif")
            convert(source, ours, "--t_srs=" + srs, "-r", resampling)
            mine, _, _ = read(ours)
            theirs = gdalwarp(source, ours, srs, resampling, label)
            # The outermost pixels: gdalwarp reads past the source's edge by its own rules.
            u, v = source_positions(source, ours)
            inside = (u >= 2) & (u <= 298) & (v >= 2) & (v <= 238)
            step = np.abs(mine.astype(int) - theirs.astype(int))
            print(f"{label}: {mine.shape}, largest step inside {int(step[inside].max())}")
            check(step[inside].max() <= 1, f"{label}: {int((step[inside] > 1).sum())} pixels more than a step off")


def case_quality():
    """The quality rule: near and mode never invent a sample; bilinear and cubic are refused."""
    folder()
    source = os.path.join(WORK, "h13v10_QC.tif")
    write_tile(source, 13, 10, 2400, lambda r, c: classes(r, c, 2, 2, (0, 4, 8, 12, 64, 2116)), 300, 500, 120, 150)
    plain = os.path.join(WORK, "plain.tif")
    check(run("--rule=quality", source, plain).returncode == 0, "quality: plain conversion")
    allowed = set(np.unique(read(plain)[0])) | {0}
    for resampling in ("near", "mode"):
        for name, srs, coarse in CRSS:
            ours = os.path.join(WORK, f"{name}-{resampling}.tif")
            result = run("--rule=quality", "--t_srs=" + srs, f"--tr={coarse}", "-r", resampling, source, ours)
            check(result.returncode == 0, f"quality {resampling} {name}: {result.stderr}")
            values = set(np.unique(read(ours)[0]))
            check(values <= allowed, f"quality {resampling} {name}: invented {values - allowed}")
    for resampling in ("bilinear", "cubic"):
        # The rule named: the letter test reads the whole path, whose folders may hold "NDVI".
        result = run("--rule=quality", "--t_srs=EPSG:4326", "-r", resampling, source, os.path.join(WORK, "refused.tif"))
        check(result.returncode == 1 and "qualidade" in result.stderr, f"quality {resampling}: {result.stderr}")
        check(not os.path.exists(os.path.join(WORK, "refused.tif")), "a refused job left an output")


def case_edges():
    """The edge tiles: the poles' and the antimeridian's are handled (points outside the
    sinusoid's domain leave the footprint); a footprint across ±180° in a geographic target is
    refused without an extent, and handled with one."""
    folder()
    cases = [("pole", 17, 0, 0, 0), ("antimeridian", 0, 8, 0, 0), ("south_pole", 18, 17, 0, 0)]
    for label, h, v, row, column in cases:
        source = os.path.join(WORK, label + ".tif")
        write_tile(source, h, v, 120, distinct, row, column)
        ours = os.path.join(WORK, label + "-out.tif")
        convert(source, ours, "--t_srs=EPSG:4326")
        mine, gt, _ = read(ours)
        theirs = gdalwarp(source, ours, "EPSG:4326", "near", label)
        u, v_ = source_positions(source, ours)
        edge = near_edge(u, v_)
        check(gt[0] >= -180 - gt[1] and gt[0] + mine.shape[1] * gt[1] <= 180 + gt[1], f"{label}: grid {gt}")
        differ = mine != theirs
        print(f"{label}: {mine.shape} from {gt[0]:.4f}, {gt[3]:.4f}, {int(edge.sum())} at an edge")
        check(not (differ & ~edge).any(), f"{label}: {int((differ & ~edge).sum())} pixels differ from gdalwarp")

    # A UTM zone 60 tile reaching past 180°.
    source = os.path.join(WORK, "utm60.tif")
    d = gdal.GetDriverByName("GTiff").Create(source, 100, 80, 1, gdal.GDT_Int16)
    d.SetGeoTransform([600000, 2000, 0, 6000000, 0, -1000])
    sr = osr.SpatialReference()
    sr.ImportFromEPSG(32660)
    d.SetProjection(sr.ExportToWkt())
    d.GetRasterBand(1).WriteArray(distinct(80, 100))
    d = None
    ours = os.path.join(WORK, "utm60-out.tif")
    result = run("--t_srs=EPSG:4326", source, ours)
    check(result.returncode == 1 and "antimeridiano" in result.stderr, f"antimeridian: {result.stderr}")
    convert(source, ours, "--t_srs=EPSG:4326", "--te=178,53,179.9,54.2", "--tr=0.01")
    mine, _, _ = read(ours)
    theirs = gdalwarp(source, ours, "EPSG:4326", "near", "utm60")
    u, v = source_positions(source, ours)
    differ = mine != theirs
    check(not (differ & ~near_edge(u, v)).any(), "utm60 with --te: differs from gdalwarp")


def case_grid():
    """The grid: snapped to whole multiples of the resolution unless --no-snap; the default
    resolution from the diagonal, square, to four significant digits; the GeoKeys the same CRS
    as gdalwarp's."""
    folder()
    source = os.path.join(WORK, "h13v10.tif")
    write_tile(source, 13, 10, 2400, distinct, 300, 500, 240, 300)
    for name, srs, coarse in CRSS:
        ours = os.path.join(WORK, name + ".tif")
        convert(source, ours, "--t_srs=" + srs)
        _, gt, wkt = read(ours)
        check(gt[1] == -gt[5], f"{name}: pixels not square {gt}")
        check(float(f"{gt[1]:.4g}") == gt[1], f"{name}: resolution {gt[1]} not of four digits")
        for corner, size in ((gt[0], gt[1]), (gt[3], gt[1])):
            check(abs(corner / size - round(corner / size)) < 1e-6, f"{name}: corner {corner} not snapped to {size}")
        warped = os.path.join(WORK, name + "-gdalwarp.tif")
        subprocess.run(["gdalwarp", "-q", "-overwrite", "-t_srs", srs, "-ts", "8", "8", source, warped], check=True)
        same = osr.SpatialReference(wkt=wkt).IsSame(osr.SpatialReference(wkt=read(warped)[2]))
        check(same, f"{name}: CRS not the same as gdalwarp's")
        loose = os.path.join(WORK, name + "-loose.tif")
        _, gt_snap, _ = read(ours)
        box = [gt_snap[0] + 0.3 * coarse, gt_snap[3] - 20.3 * coarse, gt_snap[0] + 20.1 * coarse, gt_snap[3] - 0.2 * coarse]
        convert(source, loose, "--t_srs=" + srs, f"--tr={coarse}", "--te=" + ",".join(repr(b) for b in box), "--no-snap")
        array, gt_loose, _ = read(loose)
        check(abs(gt_loose[0] - box[0]) < 1e-9 * max(1, abs(box[0])) and abs(gt_loose[3] - box[3]) < 1e-9 * max(1, abs(box[3])),
              f"{name}: --no-snap moved the corner {gt_loose} from {box}")
        check(array.shape == (20, 20), f"{name}: --no-snap size {array.shape}")
    # A box of degrees is the extent in the target CRS: in EPSG:4326, the same output as --te.
    ours = os.path.join(WORK, "wgs84-box.tif")
    convert(source, ours, "--t_srs=EPSG:4326")
    _, gt, _ = read(ours)
    box = ",".join(repr(v) for v in (gt[0] + 5.5 * gt[1], gt[3] + 15.5 * gt[5], gt[0] + 12.5 * gt[1], gt[3] + 4.5 * gt[5]))
    by_box, by_extent = os.path.join(WORK, "by-box.tif"), os.path.join(WORK, "by-extent.tif")
    convert(source, by_box, "--t_srs=EPSG:4326", "--bbox=" + box)
    convert(source, by_extent, "--t_srs=EPSG:4326", "--te=" + box)
    boxed, gt_box, _ = read(by_box)
    extended, gt_extent, _ = read(by_extent)
    check(gt_box == gt_extent and boxed.shape == extended.shape and (boxed == extended).all(),
          f"--bbox {gt_box} {boxed.shape} is not --te {gt_extent} {extended.shape}")
    check(boxed.shape == (12, 8), f"--bbox snapped to {boxed.shape}, not 12 x 8 pixels")


def case_geokeys():
    """The output's GeoKeys give GDAL the CRS gdalwarp's output has, for CRSs with an EPSG
    code, found by PROJ for a string, or none."""
    folder()
    source = os.path.join(WORK, "h13v10.tif")
    write_tile(source, 13, 10, 2400, distinct, 0, 0, 20, 20)
    for srs in ["EPSG:4326", "EPSG:4269", "EPSG:4674", "EPSG:3857", "EPSG:31983", "EPSG:32722",
                "+proj=longlat +datum=WGS84", "+proj=longlat +R=6371007.181", "+proj=longlat +ellps=intl",
                "+proj=utm +zone=22 +south +datum=WGS84",
                "+proj=sinu +R=6371007.181",
                "+proj=laea +lat_0=-10 +lon_0=-50 +ellps=WGS84",
                "+proj=tmerc +lon_0=-51 +k=0.9996 +x_0=500000 +y_0=10000000 +ellps=GRS80",
                "+proj=aea +lat_1=-5 +lat_2=-15 +lat_0=-10 +lon_0=-50 +datum=WGS84"]:
        ours = os.path.join(WORK, "ours.tif")
        convert(source, ours, "--t_srs=" + srs)
        warped = os.path.join(WORK, "gdalwarp.tif")
        subprocess.run(["gdalwarp", "-q", "-overwrite", "-t_srs", srs, "-ts", "8", "8", source, warped], check=True)
        same = osr.SpatialReference(wkt=read(ours)[2]).IsSame(osr.SpatialReference(wkt=read(warped)[2]))
        check(same, f"{srs}: CRS not the same as gdalwarp's")


def case_processors():
    """The same bytes on one processor as on all of them."""
    folder()
    source = os.path.join(WORK, "h13v10.tif")
    write_tile(source, 13, 10, 2400, classes, 0, 0, 600, 500)
    for resampling in ("near", "mode", "bilinear"):
        outputs = []
        for cpus in ("0", f"0-{os.cpu_count() - 1}"):
            out = os.path.join(WORK, f"{resampling}-{len(outputs)}.tif")
            subprocess.run(["taskset", "-c", cpus, BATCH, "-q", "--rule=default", "--t_srs=EPSG:32722", "-r",
                            resampling, source, out], check=True)
            outputs.append(open(out, "rb").read())
        check(outputs[0] == outputs[1], f"{resampling}: other bytes on one processor")


WKT_UTM = (
    'PROJCS["WGS 84 / UTM zone 22S",GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563]],'
    'PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],'
    'PARAMETER["latitude_of_origin",0],PARAMETER["central_meridian",-51],PARAMETER["scale_factor",0.9996],'
    'PARAMETER["false_easting",500000],PARAMETER["false_northing",10000000],UNIT["metre",1],'
    'EXTENSION["PROJ4","+proj=utm +zone=22 +south +datum=WGS84 +units=m +no_defs"]]')


def case_refusals():
    folder()
    source = os.path.join(WORK, "h13v10.tif")
    write_tile(source, 13, 10, 2400, distinct, 0, 0, 20, 20)
    out = os.path.join(WORK, "out.tif")
    for args, status, text in [
        (["--t_srs=EPSG:999999"], 1, "desconhecido pela PROJ"),
        (["--t_srs=+proj=nada"], 1, "desconhecido pela PROJ"),
        (["--t_srs=EPSG:4978"], 1, "não suportado"),  # geocentric
        (["--t_srs=EPSG:4326", "--te=10,10,11,11"], 0, ""),  # far from the tile: all fill
        (["--t_srs=" + WKT_UTM, "--te=10,10,11,11"], 0, ""),  # WKT, even with a PROJ.4 extension
        (["--tr=0.01"], 2, "só com --t_srs"),
        (["--t_srs=EPSG:4326", "--tr=0,1"], 2, "resolução inválida"),
        (["--t_srs=EPSG:4326", "--te=1,2,3"], 2, "extensão inválida"),
        (["--t_srs=EPSG:4326", "-r", "average"], 2, "reamostragem desconhecida"),
    ]:
        if os.path.exists(out):
            os.remove(out)
        result = run("--rule=default", *args, source, out)
        check(result.returncode == status and text in result.stderr, f"{args}: {result.returncode} {result.stderr}")
        check(os.path.exists(out) == (status == 0), f"{args}: output {'missing' if status == 0 else 'left'}")
        if status == 0:
            check((read(out)[0] == mapped_empty()).all(), "a grid outside the source is not all empty")


def case_granule():
    """A real granule's field (the fill excluded from mode, and given to pixels without a
    source) against gdalwarp reading the same field; skipped without the fixtures."""
    fixtures = os.environ.get("PARDOVEX_FIXTURES_DIR", "")
    granule = os.path.join(fixtures, "hdf", "MOD09A1.A2017193.h18v04.006.2017202035302.hdf")
    if not os.path.exists(granule):
        print("sem o granulo real: pulado")
        return
    folder()
    field = f'HDF4_EOS:EOS_GRID:"{granule}":MOD_Grid_500m_Surface_Reflectance_463:sur_refl_b01'
    for name, srs, coarse in CRSS[:2]:
        for resampling, resolution in (("near", None), ("mode", coarse / 2)):
            label = f"{name}-{resampling}"
            ours = os.path.join(WORK, label + ".tif")
            options = ["--field=sur_refl_b01", "--t_srs=" + srs, "-r", resampling]
            options += [f"--tr={resolution}"] if resolution else []
            convert(granule, ours, *options)
            mine, _, _ = read(ours)
            theirs = gdalwarp(field, ours, srs, resampling, label)
            u, v = source_positions(field, ours, resampling == "mode")
            edge = near_edge(u, v)
            if resampling == "mode":
                edge = edge[:-1, :-1] | edge[1:, 1:]
            differ = mine != theirs
            print(f"{label}: {mine.shape}, {int(edge.sum())} at an edge")
            check(not (differ & ~edge).any(), f"granule {label}: {int((differ & ~edge).sum())} pixels differ")


def case_albers():
    """The real Albers GeoTIFF, whose keys name WGS 84 beside other axes (GDAL takes the
    axes), to EPSG:4326 and UTM: gdalwarp's pixels wherever it has a sample; skipped without
    the fixtures."""
    source = os.path.join(os.environ.get("PARDOVEX_FIXTURES_DIR", ""), "albers_int16_500x500.tif")
    if not os.path.exists(source):
        print("sem o GeoTIFF real: pulado")
        return
    folder()
    dataset = gdal.Open(source)  # kept: its band lives only as long as it
    nodata = dataset.GetRasterBand(1).GetNoDataValue()
    dataset = None
    for name, srs, _ in CRSS[:2]:
        ours = os.path.join(WORK, name + ".tif")
        convert(source, ours, "--t_srs=" + srs)
        mine, _, _ = read(ours)
        theirs = gdalwarp(source, ours, srs, "near", name)
        sampled = read(os.path.join(WORK, name + "-gdalwarp16.tif"))[0] != nodata
        u, v = source_positions(source, ours)
        differ = (mine != theirs) & sampled & ~near_edge(u, v)
        print(f"albers {name}: {mine.shape}, {int(sampled.sum())} sampled")
        check(not differ.any(), f"albers {name}: {int(differ.sum())} pixels differ")


CASES = {name[5:]: value for name, value in globals().items() if name.startswith("case_")}
CASES[CASE]()
if failures:
    print(len(failures), "falha(s)")
    sys.exit(1)
print("ok")
