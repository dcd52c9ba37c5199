# fw_swf: the pure-data SWF reader and timeline player (no Qt). Built in every configuration.
find_package(ZLIB REQUIRED GLOBAL)
pkg_check_modules(LZMA REQUIRED IMPORTED_TARGET GLOBAL liblzma)

add_library(fw_swf STATIC
  ${CMAKE_CURRENT_LIST_DIR}/types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/byte_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decompress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shape_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/morph_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/morph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_bounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_hit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/array_elements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/vm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/vm_realm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/gc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/level_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_array.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/string_case.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/player_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_net.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_global.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_class.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_clip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_color.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_date.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/drawing_styles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_filter_displacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_filters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_geom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_placeholders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_shared_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_text_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_text_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/text_html.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/text_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/builtins_xml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../avm1/xml_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_files.cpp
)
set_target_properties(fw_swf PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_include_directories(fw_swf PUBLIC ${PROJECT_SOURCE_DIR}/src)
# fw_platform for the exceptions' common base (platform/exceptions.h).
target_link_libraries(fw_swf PUBLIC fw_platform PRIVATE ZLIB::ZLIB PkgConfig::LZMA)
frameweld_warnings(fw_swf)
