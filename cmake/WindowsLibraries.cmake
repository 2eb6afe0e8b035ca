# The libraries of the Windows build, compiled from the public sources in ../shared/src with
# the cross compiler, all static: libdeflate 1.14 (the version Debian's libtiff uses, so that
# Deflate output matches the Linux program's byte for byte), libtiff 4.7.1 with only the
# codecs this build has (zlib and libdeflate; the built-in ones need nothing), and libgeotiff
# without PROJ. zlib is Debian's cross package. Defines TIFF::TIFF, GeoTIFF::GeoTIFF and
# PARDOVEX_LIBDEFLATE as the Linux build finds them.
set(PARDOVEX_LIBRARY_SOURCES "${CMAKE_SOURCE_DIR}/../shared/src" CACHE PATH
    "Folder holding libdeflate-1.14, libtiff-4.7.1 and libgeotiff-1.7.1")
set(deflate_dir "${PARDOVEX_LIBRARY_SOURCES}/libdeflate-1.14")
set(tiff_dir "${PARDOVEX_LIBRARY_SOURCES}/libtiff-4.7.1")
set(geotiff_dir "${PARDOVEX_LIBRARY_SOURCES}/libgeotiff-1.7.1")
foreach(file "${deflate_dir}/libdeflate.h" "${tiff_dir}/libtiff/tiffio.h" "${geotiff_dir}/geo_new.c")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} is missing: the Windows build compiles its libraries from PARDOVEX_LIBRARY_SOURCES")
    endif()
endforeach()

find_package(ZLIB REQUIRED)

# Someone else's code: built with its own warnings off, and without this project's -Werror.
get_directory_property(pardovex_saved_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "-w")

# libdeflate: its Makefile's sources, in the library's own configuration.
add_library(pardovex_libdeflate STATIC
    ${deflate_dir}/lib/deflate_decompress.c
    ${deflate_dir}/lib/utils.c
    ${deflate_dir}/lib/x86/cpu_features.c
    ${deflate_dir}/lib/deflate_compress.c
    ${deflate_dir}/lib/adler32.c
    ${deflate_dir}/lib/zlib_decompress.c
    ${deflate_dir}/lib/zlib_compress.c
    ${deflate_dir}/lib/crc32.c
    ${deflate_dir}/lib/gzip_decompress.c
    ${deflate_dir}/lib/gzip_compress.c)
target_include_directories(pardovex_libdeflate SYSTEM PUBLIC ${deflate_dir})
target_compile_options(pardovex_libdeflate PRIVATE -fvisibility=hidden)
target_compile_definitions(pardovex_libdeflate PRIVATE _ANSI_SOURCE)
set_target_properties(pardovex_libdeflate PROPERTIES C_STANDARD 99)
add_library(Deflate::Deflate ALIAS pardovex_libdeflate)
set(PARDOVEX_LIBDEFLATE pardovex_libdeflate CACHE STRING "libdeflate, built here" FORCE)
set(PARDOVEX_LIBDEFLATE_INCLUDE_DIR "${deflate_dir}" CACHE PATH "libdeflate's header, from its source" FORCE)

# libtiff finds libdeflate through these and then takes the target above.
set(Deflate_INCLUDE_DIR "${deflate_dir}" CACHE PATH "" FORCE)
set(Deflate_LIBRARY pardovex_libdeflate CACHE STRING "" FORCE)
set(BUILD_SHARED_LIBS OFF)
foreach(option tiff-tools tiff-tests tiff-contrib tiff-docs tiff-cxx tiff-install
               jpeg old-jpeg jpeg12 jbig lerc lzma zstd webp)
    set(${option} OFF CACHE BOOL "Windows build: not built or not available" FORCE)
endforeach()
foreach(option zlib libdeflate pixarlog tiff-static)
    set(${option} ON CACHE BOOL "Windows build" FORCE)
endforeach()
# The source copy lacks the folders of the release's own build scripts, which libtiff's
# CMakeLists.txt names unconditionally: a copy in the build tree gets an empty one.
set(tiff_copy "${CMAKE_BINARY_DIR}/libtiff-source")
if(NOT EXISTS "${tiff_copy}/build/CMakeLists.txt")
    file(COPY "${tiff_dir}/" DESTINATION "${tiff_copy}")
    file(WRITE "${tiff_copy}/build/CMakeLists.txt" "")
endif()
set(tiff-opengl OFF CACHE BOOL "Windows build: no viewer" FORCE)
add_subdirectory(${tiff_copy} ${CMAKE_BINARY_DIR}/libtiff EXCLUDE_FROM_ALL)
add_library(TIFF::TIFF ALIAS tiff)

# libgeotiff without PROJ: the files the program can reach, and GeoTIFFWithoutPROJ.cpp for
# the few PROJ functions they name. PROJ's header only declares them; it is the host's copy
# (Debian's libproj-dev), taken alone into the build tree.
find_file(PARDOVEX_PROJ_HEADER proj.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
get_filename_component(proj_header_dir "${PARDOVEX_PROJ_HEADER}" DIRECTORY)
set(proj_include_dir "${CMAKE_BINARY_DIR}/proj-header")
file(COPY "${PARDOVEX_PROJ_HEADER}" "${proj_header_dir}/proj_symbol_rename.h" DESTINATION "${proj_include_dir}")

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
    ${geotiff_dir}/geo_print.c
    ${geotiff_dir}/geo_set.c
    ${geotiff_dir}/geo_simpletags.c
    ${geotiff_dir}/geo_tiffp.c
    ${geotiff_dir}/geo_trans.c
    ${geotiff_dir}/geo_write.c
    ${geotiff_dir}/libxtiff/xtiff.c)
# PROJ's header is public too: the georeferencing transfer reads the key set's private record,
# whose header includes it.
target_include_directories(pardovex_geotiff SYSTEM PUBLIC ${geotiff_dir} ${geotiff_dir}/libxtiff ${geotiff_config_dir}
                           ${proj_include_dir})
set_target_properties(pardovex_geotiff PROPERTIES C_STANDARD 99)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${pardovex_saved_options}")

add_library(pardovex_geotiff_without_proj STATIC "${CMAKE_CURRENT_LIST_DIR}/GeoTIFFWithoutPROJ.cpp")
target_include_directories(pardovex_geotiff_without_proj SYSTEM PRIVATE ${proj_include_dir})
target_link_libraries(pardovex_geotiff PUBLIC TIFF::TIFF pardovex_geotiff_without_proj)
add_library(GeoTIFF::GeoTIFF ALIAS pardovex_geotiff)
