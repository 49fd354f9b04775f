# The browser build (emcmake; scripts/web.sh sets it up). The SDL libraries are built
# static for wasm, and their CMake files name only the "-static" targets; the rest of the
# build asks for the plain names. Each is linked by its file, never by -l: emscripten
# turns -lSDL2_mixer and the like into its ports, which download.
foreach(_lib SDL2_ttf SDL2_mixer SDL2_image)
  if(TARGET ${_lib}::${_lib}-static AND NOT TARGET ${_lib}::${_lib})
    add_library(${_lib}::${_lib} INTERFACE IMPORTED)
    set_target_properties(${_lib}::${_lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${_lib}::${_lib}-static)
  endif()
endforeach()

# libc++ 13 has coroutines only as std::experimental (see platform/routines/Coroutine.h);
# clang 14 warns that it will drop that.
target_compile_options(loopway_warnings_base INTERFACE -Wno-deprecated-experimental-coroutine)

set(LOOPWAY_WEB_FONTS /usr/share/fonts/truetype/dejavu CACHE PATH
    "Folder of DejaVuSans.ttf and DejaVuSans-Bold.ttf (fonts-dejavu-core)")

# Link options of the page's module: no threads (a page with threads needs cross-origin
# isolation headers), a main loop driven by the browser (no ASYNCIFY: a third of the size),
# the data folder on IndexedDB, the assets and the two fonts packed into loopway.data at the
# paths the game reads them from.
function(loopway_web_page target)
  set(_fonts ${LOOPWAY_WEB_FONTS})
  set(_font_dir /usr/share/fonts/truetype/dejavu)
  set(_funcs ${CMAKE_BINARY_DIR}/web-library-functions.json)
  file(WRITE ${_funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sEXIT_RUNTIME=0
    -sMAX_WEBGL_VERSION=2
    -lidbfs.js
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_loopway_dump,_loopway_button,_loopway_persistence,_loopway_frames,_loopway_persist_loaded,_loopway_persist_flushed"
    "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString"
    # SDL's audio start on the first touch, and its callbacks, need these at run time. Read
    # from a file: a "$" does not survive the generators' escaping.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_funcs}"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${_fonts}/DejaVuSans.ttf@${_font_dir}/DejaVuSans.ttf"
    "SHELL:--preload-file ${_fonts}/DejaVuSans-Bold.ttf@${_font_dir}/DejaVuSans-Bold.ttf")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME loopway SUFFIX ".js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/assets/levels/level1.json
                                                            ${PROJECT_SOURCE_DIR}/assets/GameIdsFile.json)
endfunction()
