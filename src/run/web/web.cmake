# The web page: the game compiled to WebAssembly with the web frontend, the shell page, the app
# manifest, the service worker and the packed assets, all written into CROWDHOP_WEB_OUT.
set(CROWDHOP_GLYPH_ATLAS "" CACHE FILEPATH "glyph atlas baked by crowdhop_bake_glyph_atlas")
set(CROWDHOP_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "where the page is written")
if(NOT EXISTS "${CROWDHOP_GLYPH_ATLAS}")
  message(FATAL_ERROR "CROWDHOP_GLYPH_ATLAS must name a baked glyph atlas (make web does this)")
endif()

crowdhop_sources(WEB_SRC src/run/web)
# The GL renderer is shared with the window frontend; only its font path differs (the atlas).
add_executable(crowdhop_web ${WEB_SRC} src/frontend/sdl/renderer.cpp
  src/frontend/sdl/renderer_screen.cpp src/frontend/sdl/gl_api.cpp)
target_link_libraries(crowdhop_web PRIVATE crowdhop_headless crowdhop_frontend_core
  crowdhop_gl_shaders crowdhop_warnings)
crowdhop_include_root(crowdhop_web run/web frontend/sdl)
set_target_properties(crowdhop_web PROPERTIES OUTPUT_NAME crowdhop SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CROWDHOP_WEB_OUT}")
target_link_options(crowdhop_web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_crowdhop_state,_crowdhop_reset_timing,_crowdhop_trace
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/scene.toml@/assets/scene.toml"
  "SHELL:--preload-file ${CROWDHOP_GLYPH_ATLAS}@/assets/glyphs.atlas")
set_property(TARGET crowdhop_web APPEND PROPERTY LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/assets/scene.toml" "${CROWDHOP_GLYPH_ATLAS}")

# The page's static files, and the icons drawn by tools/draw_app_icon (make web draws them into
# icons/ of this build folder); copied whenever they change.
set(_web_page_files)
foreach(f sw.js icon-192.png icon-512.png icon-maskable-512.png)
  set(_from "${CMAKE_SOURCE_DIR}/src/run/web/page/${f}")
  if(f MATCHES "^icon-")
    set(_from "${CMAKE_BINARY_DIR}/icons/${f}")
    if(NOT EXISTS "${_from}")
      message(FATAL_ERROR "${_from} is missing (make web draws it)")
    endif()
  endif()
  add_custom_command(OUTPUT "${CROWDHOP_WEB_OUT}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy "${_from}" "${CROWDHOP_WEB_OUT}/${f}"
    DEPENDS "${_from}")
  list(APPEND _web_page_files "${CROWDHOP_WEB_OUT}/${f}")
endforeach()
add_custom_target(crowdhop_web_page ALL DEPENDS ${_web_page_files})
add_dependencies(crowdhop_web crowdhop_web_page)

# The finished site (tools/finish_web_page.mjs): index.html with the downloads' sizes for its
# loading bar, the manifest with the README's pictures as its screenshots, and a .gz and a .br
# beside every file that compresses, for servers that send them as they are.
find_program(CROWDHOP_NODE NAMES node nodejs)
if(NOT CROWDHOP_NODE)
  message(FATAL_ERROR "node is needed to finish the web page (scripts/deps installs nodejs)")
endif()
file(GLOB _web_pictures CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/docs/screenshots/*.png")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/site-finished.stamp"
  BYPRODUCTS "${CROWDHOP_WEB_OUT}/index.html" "${CROWDHOP_WEB_OUT}/manifest.webmanifest"
  COMMAND "${CROWDHOP_NODE}" "${CMAKE_SOURCE_DIR}/tools/finish_web_page.mjs"
    "${CMAKE_SOURCE_DIR}/src/run/web/page" "${CROWDHOP_WEB_OUT}"
    "${CMAKE_SOURCE_DIR}/docs/screenshots"
  COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/site-finished.stamp"
  DEPENDS crowdhop_web ${_web_page_files} ${_web_pictures}
    "${CMAKE_SOURCE_DIR}/tools/finish_web_page.mjs"
    "${CMAKE_SOURCE_DIR}/src/run/web/page/index.html"
    "${CMAKE_SOURCE_DIR}/src/run/web/page/manifest.webmanifest"
  VERBATIM)
add_custom_target(crowdhop_web_site ALL DEPENDS "${CMAKE_BINARY_DIR}/site-finished.stamp")

# The frame benchmark page, in the build folder (bench-page/), not in the site.
add_executable(crowdhop_web_bench bench/web/frame_bench_page.cpp bench/game_play.cpp
  src/frontend/sdl/renderer.cpp src/frontend/sdl/renderer_screen.cpp src/frontend/sdl/gl_api.cpp
  src/run/web/web_text_raster.cpp src/run/web/web_gl_context.cpp)
target_link_libraries(crowdhop_web_bench PRIVATE crowdhop_headless
  crowdhop_frontend_core crowdhop_gl_shaders crowdhop_warnings)
target_include_directories(crowdhop_web_bench PRIVATE "${CMAKE_SOURCE_DIR}/bench")
crowdhop_include_root(crowdhop_web_bench run/web frontend/sdl)
set_target_properties(crowdhop_web_bench PROPERTIES OUTPUT_NAME bench SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench-page")
target_link_options(crowdhop_web_bench PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  "SHELL:--preload-file ${CROWDHOP_GLYPH_ATLAS}@/assets/glyphs.atlas")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/bench-page/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/bench/web/bench.html"
    "${CMAKE_BINARY_DIR}/bench-page/index.html"
  DEPENDS "${CMAKE_SOURCE_DIR}/bench/web/bench.html")
add_custom_target(crowdhop_web_bench_page ALL DEPENDS "${CMAKE_BINARY_DIR}/bench-page/index.html")
add_dependencies(crowdhop_web_bench crowdhop_web_bench_page)
