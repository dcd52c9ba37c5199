# fw_flash: the Qt half of the SWF player: the QPainter renderer and the TShockwaveFlash control.

add_library(fw_flash STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blend_pixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_signature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fill_brush.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_blur.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_glow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layer_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_sound_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_quality.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shape_image_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shape_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shape_paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shockwave_flash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shockwave_flash.h
  ${CMAKE_CURRENT_LIST_DIR}/stage_fit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_stream_decoder.cpp
)
set_target_properties(fw_flash PROPERTIES AUTOMOC ON)
target_include_directories(fw_flash PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(fw_flash PUBLIC fw_swf fw_sound fw_audio Qt6::Widgets Qt6::Gui PRIVATE PkgConfig::FFMPEG)
frameweld_warnings(fw_flash)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tools ${CMAKE_CURRENT_BINARY_DIR}/tools)
