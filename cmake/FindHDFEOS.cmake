# Finds HDF-EOS2 with the HDF4 library it is built on, as Debian ships them. Defines the
# imported target HDFEOS::HDFEOS.
#
# Debian's shared HDF4 needs libtirpc for its XDR functions, and libtirpc.so brings Kerberos
# and GSS-API (five libraries more to load at every start). The static libraries are linked
# where they exist, with the two XDR objects of libtirpc.a the HDF4 library calls; the shared
# ones remain the fallback.
option(PARDOVEX_HDFEOS_STATIC "Link HDF-EOS2 and HDF4 statically, with libtirpc's XDR, where they exist" ON)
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
find_library(HDFEOS_STATIC_LIBRARY NAMES libhdfeos.a)
find_library(HDFEOS_GCTP_STATIC_LIBRARY NAMES libgctp.a)
find_library(HDFEOS_MFHDF_STATIC_LIBRARY NAMES libmfhdfalt.a)
find_library(HDFEOS_DF_STATIC_LIBRARY NAMES libdfalt.a)
find_library(HDFEOS_TIRPC_STATIC_LIBRARY NAMES libtirpc.a)
find_library(HDFEOS_JPEG_LIBRARY NAMES jpeg)
find_library(HDFEOS_Z_LIBRARY NAMES z)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(HDFEOS
    REQUIRED_VARS HDFEOS_LIBRARY HDFEOS_GCTP_LIBRARY HDFEOS_MFHDF_LIBRARY HDFEOS_DF_LIBRARY
                  HDFEOS_INCLUDE_DIR HDFEOS_HDF4_INCLUDE_DIR)

set(HDFEOS_STATIC OFF)
if(PARDOVEX_HDFEOS_STATIC AND HDFEOS_STATIC_LIBRARY AND HDFEOS_GCTP_STATIC_LIBRARY AND HDFEOS_MFHDF_STATIC_LIBRARY
   AND HDFEOS_DF_STATIC_LIBRARY AND HDFEOS_TIRPC_STATIC_LIBRARY AND HDFEOS_JPEG_LIBRARY AND HDFEOS_Z_LIBRARY)
    set(HDFEOS_STATIC ON)
endif()

if(HDFEOS_FOUND AND NOT TARGET HDFEOS::HDFEOS)
    # The libraries' order is the order their symbols are needed in.
    if(HDFEOS_STATIC)
        add_library(HDFEOS::HDFEOS STATIC IMPORTED)
        set_target_properties(HDFEOS::HDFEOS PROPERTIES
            IMPORTED_LOCATION "${HDFEOS_STATIC_LIBRARY}"
            INTERFACE_INCLUDE_DIRECTORIES "${HDFEOS_INCLUDE_DIR};${HDFEOS_HDF4_INCLUDE_DIR}"
            INTERFACE_LINK_LIBRARIES
                "${HDFEOS_GCTP_STATIC_LIBRARY};${HDFEOS_MFHDF_STATIC_LIBRARY};${HDFEOS_DF_STATIC_LIBRARY};${HDFEOS_TIRPC_STATIC_LIBRARY};${HDFEOS_JPEG_LIBRARY};${HDFEOS_Z_LIBRARY};m")
        message(STATUS "HDF-EOS2: ${HDFEOS_STATIC_LIBRARY}, static, with libtirpc's XDR")
    else()
        add_library(HDFEOS::HDFEOS UNKNOWN IMPORTED)
        set_target_properties(HDFEOS::HDFEOS PROPERTIES
            IMPORTED_LOCATION "${HDFEOS_LIBRARY}"
            INTERFACE_INCLUDE_DIRECTORIES "${HDFEOS_INCLUDE_DIR};${HDFEOS_HDF4_INCLUDE_DIR}"
            INTERFACE_LINK_LIBRARIES "${HDFEOS_GCTP_LIBRARY};${HDFEOS_MFHDF_LIBRARY};${HDFEOS_DF_LIBRARY}")
    endif()
endif()
mark_as_advanced(HDFEOS_INCLUDE_DIR HDFEOS_HDF4_INCLUDE_DIR HDFEOS_LIBRARY HDFEOS_GCTP_LIBRARY
                 HDFEOS_MFHDF_LIBRARY HDFEOS_DF_LIBRARY HDFEOS_STATIC_LIBRARY HDFEOS_GCTP_STATIC_LIBRARY
                 HDFEOS_MFHDF_STATIC_LIBRARY HDFEOS_DF_STATIC_LIBRARY HDFEOS_TIRPC_STATIC_LIBRARY
                 HDFEOS_JPEG_LIBRARY HDFEOS_Z_LIBRARY)
