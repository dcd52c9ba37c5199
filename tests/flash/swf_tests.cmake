# Pure-data SWF tests: reader, timeline and the test writer they use.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/support ${CMAKE_CURRENT_BINARY_DIR}/support)

frameweld_add_test(swf_samples_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swf_samples_test.cpp
  LIBS fw_swf
  LABELS core)
target_compile_definitions(swf_samples_test PRIVATE FRAMEWELD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
