#!/usr/bin/env python3
"""Whether GDAL and PROJ take the coordinate systems of two GeoTIFFs for one: a line for each."""
import sys

import pyproj
from osgeo import gdal, osr

gdal.UseExceptions()
first, second = (gdal.Open(path).GetProjection() for path in sys.argv[1:3])
same = osr.SpatialReference(wkt=first).IsSame(osr.SpatialReference(wkt=second))
print("osr:", "same" if same else "different")
print("pyproj:", "same" if pyproj.CRS.from_wkt(first) == pyproj.CRS.from_wkt(second) else "different")
