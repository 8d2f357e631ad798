# The renderer's GLSL, one file per stage (<program>.vert.glsl, <program>.frag.glsl), embedded at
# build time: embed_shaders.cmake writes them into a header of raw string literals in the build
# folder. Linking crowdhop_gl_shaders puts that header on the include path and builds it first.
file(GLOB CROWDHOP_GLSL CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.glsl")
set(_shaders_header "${CMAKE_BINARY_DIR}/generated/frontend/sdl/gl_shaders.hpp")
add_custom_command(OUTPUT "${_shaders_header}"
  COMMAND ${CMAKE_COMMAND} "-DSHADER_DIR=${CMAKE_CURRENT_LIST_DIR}" "-DOUTPUT=${_shaders_header}"
    -P "${CMAKE_CURRENT_LIST_DIR}/embed_shaders.cmake"
  DEPENDS ${CROWDHOP_GLSL} "${CMAKE_CURRENT_LIST_DIR}/embed_shaders.cmake"
  COMMENT "Embedding the GLSL shaders"
  VERBATIM)
add_custom_target(crowdhop_gl_shaders_header DEPENDS "${_shaders_header}")
add_library(crowdhop_gl_shaders INTERFACE)
target_include_directories(crowdhop_gl_shaders INTERFACE "${CMAKE_BINARY_DIR}/generated")
# An interface library's dependencies are followed by every target that links it.
add_dependencies(crowdhop_gl_shaders crowdhop_gl_shaders_header)
