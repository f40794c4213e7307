# KvBuild.cmake - the build rules that the deliverables share, so that each
# folder's CMakeLists.txt says only what it holds.
#
#   kv_hidden(<target>...)
#       PIC, hidden visibility of symbols and inline functions.
#   kv_object_library(<name> <sources>...)
#       a PIC OBJECT library with hidden visibility.
#   kv_analysis_area(<name> <sources>...)
#       one area of the analysis core (analysis/<area>/): a kv_object_library
#       whose folder joins the analysis headers (kvanalysis_headers), which
#       it sees; every detection library links every area, so defining it
#       is all an area needs.
#   kv_isolated_shared_library(<name> [EXPORT_MAP <file>] [SOURCES <sources>...])
#       a shared library whose calls to its own code bind inside it
#       (-Bsymbolic), hidden visibility, optionally an export map.
#   kv_detection_library(<name> <own object libraries>...)
#       libkvdtr2 or libkvdtr: every analysis area, then the library's own
#       object libraries, isolated as above, installed from its folder. The
#       portability names stay undefined for the loading program (no -z defs).
#   kv_link_library_objects(<target> <detection library>)
#       links the objects of a detection library straight into a test.
#   kv_link_like_kvdip(<target> <first> <second>)
#       lists two libraries in this order inside --no-as-needed and exports
#       kvdip's dynamic list, as kvdip is linked.

function(kv_hidden)
  set_target_properties(${ARGN} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
endfunction()

function(kv_object_library name)
  add_library(${name} OBJECT ${ARGN})
  kv_hidden(${name})
endfunction()

function(kv_analysis_area name)
  kv_object_library(${name} ${ARGN})
  target_include_directories(kvanalysis_headers INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC kvanalysis_headers)
  set_property(GLOBAL APPEND PROPERTY KV_ANALYSIS_AREAS ${name})
endfunction()

function(kv_isolated_shared_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORT_MAP" "SOURCES")
  add_library(${name} SHARED ${arg_SOURCES})
  kv_hidden(${name})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
  if(arg_EXPORT_MAP)
    target_link_options(${name} PRIVATE -Wl,--version-script=${arg_EXPORT_MAP})
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${arg_EXPORT_MAP})
  endif()
endfunction()

function(kv_detection_library name)
  get_property(areas GLOBAL PROPERTY KV_ANALYSIS_AREAS)
  kv_isolated_shared_library(${name})
  set(objects ${areas} ${ARGN})
  target_link_libraries(${name} PRIVATE ${objects} kvwin_headers)
  set_target_properties(${name} PROPERTIES KV_OBJECT_LIBRARIES "${objects}")
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

function(kv_link_library_objects target library)
  get_target_property(objects ${library} KV_OBJECT_LIBRARIES)
  target_link_libraries(${target} PRIVATE ${objects})
endfunction()

function(kv_link_like_kvdip target first second)
  target_link_libraries(${target} PRIVATE -Wl,--no-as-needed ${first} ${second} -Wl,--as-needed)
  target_link_options(${target} PRIVATE -Wl,--dynamic-list=${PROJECT_SOURCE_DIR}/service/kvdip.dynlist)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/service/kvdip.dynlist)
endfunction()
