# Finds HDF-EOS2 with the HDF4 library it is built on, as Debian ships them. Defines the
# imported target HDFEOS::HDFEOS.
#
# Debian's hdf-eos4.pc names a library (-lhdf4) and an include folder that do not exist; what
# links is libhdfeos and libgctp with the "alt" build of HDF4 (libmfhdfalt, libdfalt, whose
# netCDF functions do not clash with libnetcdf's), and the headers sit in two folders named
# hdf: HDF4's under the include folder, HDF-EOS's under the multiarch one.
find_path(HDFEOS_INCLUDE_DIR NAMES HdfEosDef.h PATH_SUFFIXES hdf hdf-eos)
find_path(HDFEOS_HDF4_INCLUDE_DIR NAMES mfhdf.h hdf.h PATH_SUFFIXES hdf)
find_library(HDFEOS_LIBRARY NAMES hdfeos)
find_library(HDFEOS_GCTP_LIBRARY NAMES gctp)
find_library(HDFEOS_MFHDF_LIBRARY NAMES mfhdfalt mfhdf)
find_library(HDFEOS_DF_LIBRARY NAMES dfalt df)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(HDFEOS
    REQUIRED_VARS HDFEOS_LIBRARY HDFEOS_GCTP_LIBRARY HDFEOS_MFHDF_LIBRARY HDFEOS_DF_LIBRARY
                  HDFEOS_INCLUDE_DIR HDFEOS_HDF4_INCLUDE_DIR)

if(HDFEOS_FOUND AND NOT TARGET HDFEOS::HDFEOS)
    add_library(HDFEOS::HDFEOS UNKNOWN IMPORTED)
    # The libraries' order is the order their symbols are needed in.
    set_target_properties(HDFEOS::HDFEOS PROPERTIES
        IMPORTED_LOCATION "${HDFEOS_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${HDFEOS_INCLUDE_DIR};${HDFEOS_HDF4_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "${HDFEOS_GCTP_LIBRARY};${HDFEOS_MFHDF_LIBRARY};${HDFEOS_DF_LIBRARY}")
endif()
mark_as_advanced(HDFEOS_INCLUDE_DIR HDFEOS_HDF4_INCLUDE_DIR HDFEOS_LIBRARY HDFEOS_GCTP_LIBRARY
                 HDFEOS_MFHDF_LIBRARY HDFEOS_DF_LIBRARY)
