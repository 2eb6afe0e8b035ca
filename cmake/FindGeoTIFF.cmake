# Finds libgeotiff, which Debian ships without a CMake or pkg-config file.
# Defines the imported target GeoTIFF::GeoTIFF, and GeoTIFF_STATIC (ON when it links the
# static library).
#
# Debian's shared libgeotiff depends on PROJ, and through it on curl, GnuTLS, Kerberos and
# LDAP: some 30 libraries whose loading and start-up take more time than converting a small
# file. The programs call nothing of libgeotiff that uses PROJ, so the static library is
# linked where it exists; the few PROJ functions its objects still name are resolved by
# GeoTIFFWithoutPROJ.cpp. The shared library remains the fallback.
option(PARDOVEX_GEOTIFF_STATIC "Link libgeotiff.a, without PROJ, where it exists" ON)

find_path(GeoTIFF_INCLUDE_DIR NAMES geotiff.h xtiffio.h PATH_SUFFIXES geotiff libgeotiff)
find_library(GeoTIFF_LIBRARY NAMES geotiff)
find_library(GeoTIFF_STATIC_LIBRARY NAMES libgeotiff.a)
find_path(GeoTIFF_PROJ_INCLUDE_DIR NAMES proj.h)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(GeoTIFF REQUIRED_VARS GeoTIFF_LIBRARY GeoTIFF_INCLUDE_DIR)

set(GeoTIFF_STATIC OFF)
if(PARDOVEX_GEOTIFF_STATIC AND GeoTIFF_STATIC_LIBRARY AND GeoTIFF_PROJ_INCLUDE_DIR)
    set(GeoTIFF_STATIC ON)
endif()

if(GeoTIFF_FOUND AND NOT TARGET GeoTIFF::GeoTIFF)
    if(GeoTIFF_STATIC)
        # proj.h only declares the functions, so that their signatures are checked.
        add_library(pardovex_geotiff_without_proj STATIC "${CMAKE_CURRENT_LIST_DIR}/GeoTIFFWithoutPROJ.cpp")
        target_include_directories(pardovex_geotiff_without_proj SYSTEM PRIVATE "${GeoTIFF_PROJ_INCLUDE_DIR}")
        add_library(GeoTIFF::GeoTIFF STATIC IMPORTED)
        # After the archive on the link line, so that its objects' references find these.
        set_target_properties(GeoTIFF::GeoTIFF PROPERTIES
            IMPORTED_LOCATION "${GeoTIFF_STATIC_LIBRARY}"
            INTERFACE_INCLUDE_DIRECTORIES "${GeoTIFF_INCLUDE_DIR}"
            INTERFACE_LINK_LIBRARIES "TIFF::TIFF;pardovex_geotiff_without_proj;m")
        message(STATUS "libgeotiff: ${GeoTIFF_STATIC_LIBRARY}, without PROJ")
    else()
        add_library(GeoTIFF::GeoTIFF UNKNOWN IMPORTED)
        set_target_properties(GeoTIFF::GeoTIFF PROPERTIES
            IMPORTED_LOCATION "${GeoTIFF_LIBRARY}"
            INTERFACE_INCLUDE_DIRECTORIES "${GeoTIFF_INCLUDE_DIR}"
            INTERFACE_LINK_LIBRARIES TIFF::TIFF)
    endif()
endif()
mark_as_advanced(GeoTIFF_INCLUDE_DIR GeoTIFF_LIBRARY GeoTIFF_STATIC_LIBRARY GeoTIFF_PROJ_INCLUDE_DIR)
