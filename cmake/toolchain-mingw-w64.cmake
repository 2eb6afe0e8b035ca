# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers, in their POSIX-threads
# variant (std::thread and std::mutex need it), linking everything statically so that the
# programs run from any folder without the compiler's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PARDOVEX_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${PARDOVEX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PARDOVEX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PARDOVEX_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PARDOVEX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: libz.a, never the import library of zlib1.dll.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs the build runs on the build machine (the resource compiler) come from a host
# build; tests run the .exe files under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
