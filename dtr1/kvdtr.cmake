# libkvdtr, the first-generation detection library: its own build of the
# analysis core and of the IPC_* family, with the built-in variant functions
# in place of the hardware-data readers, and skew correction and colour
# reduction. Included from dtr1/CMakeLists.txt.
add_library(kvdtr1_variants OBJECT
  variants/BuiltInTables.h
  variants/InfoTableHOV11.cpp
  variants/InfoTableHOV22.cpp
  variants/InfoTablesHOV4x.cpp
  variants/InfoTableHOV23.cpp
  variants/InfoTablesGrid.cpp
  variants/InfoTableChoice.cpp
  variants/ScannerInfoBuiltIn.cpp
  variants/MarginTablesBuiltIn.cpp
  variants/MarginParameterBuiltIn.cpp
  variants/ScannerModelValues.cpp
  variants/ModelBuiltInValues.cpp
  variants/Kvdtr1Module.h
  variants/IpcVariants1.cpp
  variants/IpcVersion1.cpp)
target_include_directories(kvdtr1_variants PUBLIC ${CMAKE_CURRENT_LIST_DIR}/variants)
target_link_libraries(kvdtr1_variants PUBLIC kvipc_common kvanalysis_common kvwin_headers)
set_target_properties(kvdtr1_variants PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)

add_library(kvdtr SHARED)
target_link_libraries(kvdtr PRIVATE kvanalysis_common kvipc_common kvdoctype kvdtr1_variants kvfar kvwin_headers)
if(TARGET kvdtr1_imaging)
  target_link_libraries(kvdtr PRIVATE kvdtr1_imaging)
endif()
set_target_properties(kvdtr PROPERTIES
  OUTPUT_NAME kvdtr
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LINKER_LANGUAGE CXX)
# Calls inside the library bind to its own definitions; the portability
# names stay undefined for the program that loads it (no -z defs).
target_link_options(kvdtr PRIVATE -Wl,-Bsymbolic)
