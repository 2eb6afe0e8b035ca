# Builds libgeotiff from its public source as a static library compiled with this build's
# flags, so that the sanitizers and the fuzzer's coverage reach inside the library (the
# GeoKey reader and writer see every crafted file first). Defines GeoTIFF::GeoTIFF as
# FindGeoTIFF.cmake does; the release program keeps the system's library, and so does this
# build where the source is missing.
set(PARDOVEX_GEOTIFF_SOURCE_DIR "${CMAKE_SOURCE_DIR}/../shared/src/libgeotiff-1.7.1"
    CACHE PATH "libgeotiff source tree, built instrumented in sanitizer and fuzz builds")
if(NOT EXISTS "${PARDOVEX_GEOTIFF_SOURCE_DIR}/geo_write.c")
    message(STATUS "libgeotiff source not found in ${PARDOVEX_GEOTIFF_SOURCE_DIR} (PARDOVEX_GEOTIFF_SOURCE_DIR): "
                   "the system's library is used, and the sanitizers and the fuzzer see none of its code")
    find_package(GeoTIFF REQUIRED)
    return()
endif()
find_package(PROJ REQUIRED CONFIG)

set(geotiff_dir "${PARDOVEX_GEOTIFF_SOURCE_DIR}")
set(geotiff_config_dir "${CMAKE_BINARY_DIR}/geotiff-config")
set(GEOTIFF_HAVE_STRINGS_H 1)
configure_file("${geotiff_dir}/cmake/geo_config.h.in" "${geotiff_config_dir}/geo_config.h")

add_library(pardovex_geotiff STATIC
    ${geotiff_dir}/cpl_serv.c
    ${geotiff_dir}/geo_extra.c
    ${geotiff_dir}/geo_free.c
    ${geotiff_dir}/geo_get.c
    ${geotiff_dir}/geo_names.c
    ${geotiff_dir}/geo_new.c
    ${geotiff_dir}/geo_normalize.c
    ${geotiff_dir}/geo_print.c
    ${geotiff_dir}/geo_set.c
    ${geotiff_dir}/geo_simpletags.c
    ${geotiff_dir}/geo_tiffp.c
    ${geotiff_dir}/geo_trans.c
    ${geotiff_dir}/geo_write.c
    ${geotiff_dir}/geotiff_proj4.c
    ${geotiff_dir}/libxtiff/xtiff.c)
target_include_directories(pardovex_geotiff SYSTEM PUBLIC ${geotiff_dir} ${geotiff_dir}/libxtiff ${geotiff_config_dir})
# Someone else's code: its warnings are not ours to fix, and -Werror must not stop on them.
target_compile_options(pardovex_geotiff PRIVATE -w)
set_target_properties(pardovex_geotiff PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
target_link_libraries(pardovex_geotiff PUBLIC TIFF::TIFF PRIVATE PROJ::proj m)
add_library(GeoTIFF::GeoTIFF ALIAS pardovex_geotiff)
