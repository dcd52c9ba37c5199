# fw_flash: the Qt half of the SWF player without widgets: the QPainter renderer and the movie
# playback (renderer, sound and clock), for the converter and the tools; fw_flash_widget: the
# TShockwaveFlash control that shows a playback.

add_library(fw_flash STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blend_pixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_signature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing_shape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fill_brush.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_blur.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_glow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layer_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_playback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_sound_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_quality.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shape_image_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shape_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shape_paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage_fit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_stream_decoder.cpp
)
target_include_directories(fw_flash PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(fw_flash PUBLIC fw_swf fw_sound fw_audio Qt6::Gui PRIVATE PkgConfig::FFMPEG)
frameweld_warnings(fw_flash)

add_library(fw_flash_widget STATIC
  ${CMAKE_CURRENT_LIST_DIR}/shockwave_flash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shockwave_flash.h
)
set_target_properties(fw_flash_widget PROPERTIES AUTOMOC ON)
target_include_directories(fw_flash_widget PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(fw_flash_widget PUBLIC fw_flash Qt6::Widgets)
frameweld_warnings(fw_flash_widget)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tools ${CMAKE_CURRENT_BINARY_DIR}/tools)
