# The web build (emscripten): zlib and libpng compiled from the source packages Debian ships
# (scripts/web-sources fetches them into VANTOR_WEB_SOURCES), as the targets ZLIB::ZLIB and
# PNG::PNG that the platform links on the desktop too. Nothing of SDL, GTK or the Tiled libraries.
set(VANTOR_WEB_SOURCES ${PROJECT_SOURCE_DIR}/build/web-sources
    CACHE PATH "Folder holding the zlib and libpng sources (scripts/web-sources)")
if(NOT EXISTS ${VANTOR_WEB_SOURCES}/zlib/zlib.h OR NOT EXISTS ${VANTOR_WEB_SOURCES}/libpng/png.h)
  message(FATAL_ERROR "${VANTOR_WEB_SOURCES}: no zlib and libpng sources; "
                      "run scripts/web-sources ${VANTOR_WEB_SOURCES}")
endif()

# WebAssembly's 128-bit vectors, through which the software canvas's SSE2 path compiles.
add_compile_options(-msimd128 -msse2)

set(zlib_dir ${VANTOR_WEB_SOURCES}/zlib)
add_library(web_zlib STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c
  ${zlib_dir}/gzclose.c ${zlib_dir}/gzlib.c ${zlib_dir}/gzread.c ${zlib_dir}/gzwrite.c
  ${zlib_dir}/infback.c ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c
  ${zlib_dir}/trees.c ${zlib_dir}/uncompr.c ${zlib_dir}/zutil.c)
target_include_directories(web_zlib SYSTEM PUBLIC ${zlib_dir})
target_compile_definitions(web_zlib PRIVATE Z_HAVE_UNISTD_H)
target_compile_options(web_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS web_zlib)

set(png_dir ${VANTOR_WEB_SOURCES}/libpng)
set(png_config ${CMAKE_BINARY_DIR}/web-png)
configure_file(${png_dir}/scripts/pnglibconf.h.prebuilt ${png_config}/pnglibconf.h COPYONLY)
add_library(web_png STATIC
  ${png_dir}/png.c ${png_dir}/pngerror.c ${png_dir}/pngget.c ${png_dir}/pngmem.c
  ${png_dir}/pngpread.c ${png_dir}/pngread.c ${png_dir}/pngrio.c ${png_dir}/pngrtran.c
  ${png_dir}/pngrutil.c ${png_dir}/pngset.c ${png_dir}/pngtrans.c ${png_dir}/pngwio.c
  ${png_dir}/pngwrite.c ${png_dir}/pngwtran.c ${png_dir}/pngwutil.c)
target_include_directories(web_png SYSTEM PUBLIC ${png_dir} ${png_config})
target_compile_definitions(web_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0)
target_compile_options(web_png PRIVATE -w)
target_link_libraries(web_png PUBLIC web_zlib)
add_library(PNG::PNG ALIAS web_png)
