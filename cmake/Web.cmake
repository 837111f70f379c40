# The web build (Emscripten): the engine, the game and src/web's entry as lunchbox.js +
# lunchbox.wasm, beside our own index.html and the resource folder packed in two parts per art
# set (cmake/web/packages.mjs). scripts/web builds SDL2, libogg, libvorbis and libwebp's decoder
# for the web and the native build's web resource folder (res-web: its pages as WebP where
# smaller), then configures this.

set(LUNCHBOX_WEB_SDL "" CACHE PATH "SDL2 built for the web (its install prefix)")
set(LUNCHBOX_WEB_VORBIS "" CACHE PATH "libogg and libvorbis built for the web (their install prefix)")
set(LUNCHBOX_WEB_WEBP "" CACHE PATH "libwebp's decoder built for the web (its install prefix)")
set(LUNCHBOX_WEB_RES "" CACHE PATH "a baked resource folder (a native build's res-web/)")
if(NOT EXISTS "${LUNCHBOX_WEB_SDL}/lib/libSDL2.a" OR NOT EXISTS "${LUNCHBOX_WEB_VORBIS}/lib/libvorbisfile.a"
   OR NOT EXISTS "${LUNCHBOX_WEB_WEBP}/lib/libwebpdecoder.a" OR NOT EXISTS "${LUNCHBOX_WEB_RES}/QM")
  message(FATAL_ERROR "set LUNCHBOX_WEB_SDL, LUNCHBOX_WEB_VORBIS, LUNCHBOX_WEB_WEBP and LUNCHBOX_WEB_RES (scripts/web does)")
endif()

# Header-only libraries from Debian's -dev packages that Emscripten's sysroot lacks, linked (not
# copied) into one folder, so that no other system header comes with them.
set(WEB_SYS ${CMAKE_BINARY_DIR}/sys)
file(MAKE_DIRECTORY ${WEB_SYS})
foreach(link "nlohmann=/usr/include/nlohmann" "stb=/usr/include/stb")
  string(REPLACE "=" ";" pair "${link}")
  list(GET pair 0 name)
  list(GET pair 1 target)
  if(NOT EXISTS ${target})
    message(FATAL_ERROR "${target} is missing (scripts/setup installs the -dev packages)")
  endif()
  file(CREATE_LINK ${target} ${WEB_SYS}/${name} SYMBOLIC)
endforeach()

set(WEB_COMPILE -fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/engine/*.cpp)
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/game/*.cpp)
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/web/*.cpp)
add_executable(lunchbox ${ENGINE_SOURCES} ${GAME_SOURCES} ${WEB_SOURCES}
                        ${PROJECT_SOURCE_DIR}/src/stb/Stb.c)
target_include_directories(lunchbox PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/game)
target_include_directories(lunchbox SYSTEM PRIVATE ${PROJECT_SOURCE_DIR}/cmake/web/include ${WEB_SYS}
                           ${WEB_SYS}/stb ${LUNCHBOX_WEB_SDL}/include ${LUNCHBOX_WEB_SDL}/include/SDL2
                           ${LUNCHBOX_WEB_VORBIS}/include ${LUNCHBOX_WEB_WEBP}/include)
# WebP pages decode in the browser; libwebp is the fallback and reads a page again for its pixels.
target_compile_definitions(lunchbox PRIVATE GL_GLEXT_PROTOTYPES LUNCHBOX_WEBP)
target_compile_options(lunchbox PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${WEB_COMPILE}>)
target_link_libraries(lunchbox PRIVATE ${LUNCHBOX_WEB_SDL}/lib/libSDL2.a ${LUNCHBOX_WEB_VORBIS}/lib/libvorbisfile.a
                      ${LUNCHBOX_WEB_VORBIS}/lib/libvorbis.a ${LUNCHBOX_WEB_VORBIS}/lib/libogg.a
                      ${LUNCHBOX_WEB_WEBP}/lib/libwebpdecoder.a)
target_link_options(lunchbox PRIVATE
  -fexceptions -mtail-call -lopenal -lidbfs.js
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB
  -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -sINVOKE_RUN=0
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','IDBFS','UTF8ToString']")
set_target_properties(lunchbox PROPERTIES SUFFIX ".js")

# The page's app manifest and icons (baked with the native build's); the page itself, the
# packages and the service worker are written on every build (each file only when it changes).
set(LUNCHBOX_WEB_ICONS "${LUNCHBOX_WEB_RES}/../icon/web" CACHE PATH "the web icons (a native build's icon/web/)")
configure_file(${PROJECT_SOURCE_DIR}/src/web/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)
foreach(icon icon-192.png icon-512.png favicon.ico)
  if(NOT EXISTS ${LUNCHBOX_WEB_ICONS}/${icon})
    message(FATAL_ERROR "${LUNCHBOX_WEB_ICONS}/${icon} is missing (the native build's icon target bakes it)")
  endif()
  configure_file(${LUNCHBOX_WEB_ICONS}/${icon} ${CMAKE_BINARY_DIR}/${icon} COPYONLY)
endforeach()
find_program(LUNCHBOX_NODE node REQUIRED)
add_custom_target(web_page ALL
  COMMAND ${LUNCHBOX_NODE} ${PROJECT_SOURCE_DIR}/cmake/web/packages.mjs --res ${LUNCHBOX_WEB_RES}
          --list ${PROJECT_SOURCE_DIR}/src/web/first-package.txt --page ${PROJECT_SOURCE_DIR}/src/web/index.html
          --worker ${PROJECT_SOURCE_DIR}/src/web/sw.js.in --out ${CMAKE_BINARY_DIR} --version ${PROJECT_VERSION}
  VERBATIM)
add_dependencies(web_page lunchbox)
