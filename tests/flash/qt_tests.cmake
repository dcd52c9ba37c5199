# Tests of the Qt half of the SWF player (renderer, control, samples score); they need Qt.
add_library(fw_flash_render_support STATIC ${CMAKE_CURRENT_LIST_DIR}/render_test_support.cpp)
target_include_directories(fw_flash_render_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(fw_flash_render_support PUBLIC fw_flash GTest::gtest)
frameweld_warnings(fw_flash_render_support)

frameweld_add_test(flash_render_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shape_paths_test.cpp ${CMAKE_CURRENT_LIST_DIR}/renderer_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/renderer_reuse_test.cpp
  LIBS fw_flash_render_support
  LABELS flash qt)

frameweld_add_test(flash_drawing_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawing_render_test.cpp
  LIBS fw_flash_render_support fw_swf_test_writer
  LABELS flash qt)

frameweld_add_test(flash_filter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/filter_render_test.cpp
  LIBS fw_flash_render_support fw_swf_test_writer
  LABELS flash qt)

frameweld_add_test(flash_bitmap_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bitmap_decode_test.cpp
  LIBS fw_flash
  LABELS flash qt)

frameweld_add_test(flash_playback_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_playback_test.cpp
  LIBS fw_flash fw_swf_test_writer
  LABELS flash qt)

frameweld_add_test(flash_widget_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shockwave_flash_test.cpp
  LIBS fw_flash_widget fw_swf_test_writer
  LABELS flash qt)

frameweld_add_test(flash_sound_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shockwave_flash_sound_test.cpp
  LIBS fw_flash_widget fw_swf_test_writer fw_sound_test_support
  LABELS flash qt)

frameweld_add_test(flash_samples_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/samples_score_test.cpp
  LIBS fw_swf_samples
  LABELS flash qt samples)

frameweld_add_test(flash_video_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/video_render_test.cpp
  LIBS fw_flash fw_swf_test_writer fw_media_fixtures
  LABELS flash qt media)
