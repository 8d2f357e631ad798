# The web page: the game compiled to WebAssembly with the web frontend, the shell page, the app
# manifest, the service worker and the packed assets, all written into CROWDHOP_WEB_OUT.
set(CROWDHOP_GLYPH_ATLAS "" CACHE FILEPATH "glyph atlas baked by crowdhop_bake_glyph_atlas")
set(CROWDHOP_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "where the page is written")
if(NOT EXISTS "${CROWDHOP_GLYPH_ATLAS}")
  message(FATAL_ERROR "CROWDHOP_GLYPH_ATLAS must name a baked glyph atlas (make web does this)")
endif()

crowdhop_sources(WEB_SRC src/frontend/web)
# The GL renderer is shared with the window frontend; only its font path differs (the atlas).
add_executable(crowdhop_web ${WEB_SRC} src/frontend/sdl/renderer.cpp src/frontend/sdl/gl_api.cpp)
target_link_libraries(crowdhop_web PRIVATE crowdhop_headless crowdhop_frontend_core
  crowdhop_warnings)
set_target_properties(crowdhop_web PROPERTIES OUTPUT_NAME crowdhop SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CROWDHOP_WEB_OUT}")
target_link_options(crowdhop_web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_crowdhop_state,_crowdhop_reset_timing
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/scene.toml@/assets/scene.toml"
  "SHELL:--preload-file ${CROWDHOP_GLYPH_ATLAS}@/assets/glyphs.atlas")
set_property(TARGET crowdhop_web APPEND PROPERTY LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/assets/scene.toml" "${CROWDHOP_GLYPH_ATLAS}")

# The page's static files.
set(_web_static index.html sw.js manifest.webmanifest icon.svg)
foreach(f ${_web_static})
  add_custom_command(TARGET crowdhop_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
      "${CMAKE_SOURCE_DIR}/src/frontend/web/page/${f}" "${CROWDHOP_WEB_OUT}/${f}")
endforeach()

# The frame benchmark page, in the build folder (bench-page/), not in the site.
add_executable(crowdhop_web_bench bench/web/frame_bench_page.cpp src/frontend/sdl/demo_scene.cpp
  src/frontend/sdl/renderer.cpp src/frontend/sdl/gl_api.cpp src/frontend/web/web_text_raster.cpp)
target_link_libraries(crowdhop_web_bench PRIVATE crowdhop_headless crowdhop_frontend_core
  crowdhop_warnings)
set_target_properties(crowdhop_web_bench PROPERTIES OUTPUT_NAME bench SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench-page")
target_link_options(crowdhop_web_bench PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  "SHELL:--preload-file ${CROWDHOP_GLYPH_ATLAS}@/assets/glyphs.atlas")
add_custom_command(TARGET crowdhop_web_bench POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
    "${CMAKE_SOURCE_DIR}/bench/web/bench.html" "${CMAKE_BINARY_DIR}/bench-page/index.html")
