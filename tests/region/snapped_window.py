#!/usr/bin/env python3
"""The window of whole pixels a box covers, found by GDAL and PROJ apart from the converter.

  snapped_window.py snap SOURCE lonlat|crs WEST SOUTH EAST NORTH
      prints the window's corners "ULX ULY LRX LRY" in the CRS, for gdal_translate -projwin,
      and its pixels "XOFF YOFF XSIZE YSIZE"; or "outside"
  snapped_window.py same SOURCE_A SOURCE_B
      prints "same" when both have one geotransform (to 1e-6 pixel) and one CRS for GDAL
"""
import math
import sys
from array import array

import pyproj
from osgeo import gdal, osr

gdal.UseExceptions()
ON_LINE = 1e-4  # pixels: an edge this close to a line of the lattice is on it
EDGE_POINTS = 20001  # per edge: a curve of these boxes bulges by micrometres between them


def snap(source, kind, box):
    dataset = gdal.Open(source)
    a = dataset.GetGeoTransform()
    west, south, east, north = box
    if kind == "lonlat":
        crs = pyproj.CRS.from_wkt(dataset.GetProjection())
        to_crs = pyproj.Transformer.from_crs(crs.geodetic_crs, crs, always_xy=True)
        t = [i / (EDGE_POINTS - 1) for i in range(EDGE_POINTS)]
        lon = array("d", [west + (east - west) * f for f in t] + [east] * EDGE_POINTS +
                    [west + (east - west) * f for f in t] + [west] * EDGE_POINTS)
        lat = array("d", [south] * EDGE_POINTS + [south + (north - south) * f for f in t] + [north] * EDGE_POINTS +
                    [south + (north - south) * f for f in t])
        x, y = to_crs.transform(lon, lat)
        west, east, south, north = min(x), max(x), min(y), max(y)
    # North-up lattices only: a[2] == a[4] == 0.
    columns = sorted(((west - a[0]) / a[1], (east - a[0]) / a[1]))
    rows = sorted(((north - a[3]) / a[5], (south - a[3]) / a[5]))

    def span(edges, size):
        start = math.floor(edges[0] + ON_LINE)
        end = max(math.ceil(edges[1] - ON_LINE), start + 1)
        start, end = max(start, 0), min(end, size)
        return (start, end) if end > start else None

    across, down = span(columns, dataset.RasterXSize), span(rows, dataset.RasterYSize)
    if not across or not down:
        print("outside")
        return
    ulx, uly = a[0] + across[0] * a[1], a[3] + down[0] * a[5]
    lrx, lry = a[0] + across[1] * a[1], a[3] + down[1] * a[5]
    print(repr(ulx), repr(uly), repr(lrx), repr(lry))
    print(across[0], down[0], across[1] - across[0], down[1] - down[0])


def same(first, second):
    datasets = [gdal.Open(path) for path in (first, second)]
    a, b = (d.GetGeoTransform() for d in datasets)
    pixel = abs(a[1])
    if any(abs(x - y) > 1e-6 * pixel for x, y in zip(a, b)):
        print("geotransforms differ:", a, b)
    elif not osr.SpatialReference(wkt=datasets[0].GetProjection()).IsSame(
            osr.SpatialReference(wkt=datasets[1].GetProjection())):
        print("CRSs differ")
    else:
        print("same")


if sys.argv[1] == "snap":
    snap(sys.argv[2], sys.argv[3], [float(v) for v in sys.argv[4:8]])
else:
    same(sys.argv[2], sys.argv[3])
