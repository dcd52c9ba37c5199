# Pure-data SWF tests: reader, timeline and the test writer they use.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/support ${CMAKE_CURRENT_BINARY_DIR}/support)

frameweld_add_test(swf_samples_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swf_samples_test.cpp
  LIBS fw_swf
  LABELS core)
target_compile_definitions(swf_samples_test PRIVATE FRAMEWELD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

frameweld_add_test(swf_reader_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swf_reader_test.cpp
  LIBS fw_swf fw_swf_test_writer
  LABELS core)

frameweld_add_test(swf_player_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swf_player_test.cpp ${CMAKE_CURRENT_LIST_DIR}/display_hit_test.cpp
  LIBS fw_swf fw_swf_test_writer
  LABELS core)

frameweld_add_test(swf_damage_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swf_damage_test.cpp
  LIBS fw_swf fw_swf_test_writer
  LABELS core)

frameweld_add_test(swf_video_reader_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swf_video_reader_test.cpp
  LIBS fw_swf fw_swf_test_writer
  LABELS core)
frameweld_add_test(avm1_gc_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/avm1_gc_test.cpp
  LIBS fw_swf fw_swf_test_writer
  LABELS core)
frameweld_add_test(avm1_player_classes_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/avm1_player_classes_test.cpp
  LIBS fw_swf fw_swf_test_writer
  LABELS core)
frameweld_add_test(avm1_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/avm1_test.cpp
  LIBS fw_swf fw_swf_test_writer
  LABELS core)

frameweld_add_test(avm1_xml_load_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/avm1_xml_load_test.cpp
  LIBS fw_swf fw_swf_test_writer
  LABELS core)

frameweld_add_test(avm1_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/avm1_text_test.cpp
  LIBS fw_swf fw_swf_test_writer
  LABELS core)

frameweld_add_test(avm1_samples_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/avm1_samples_test.cpp
  LIBS fw_swf
  LABELS core)
target_compile_definitions(avm1_samples_test PRIVATE FRAMEWELD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
