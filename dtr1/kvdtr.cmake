# libkvdtr, the first-generation detection library: its own build of the
# analysis core and of the IPC_* family, with the built-in variant functions
# in place of the hardware-data readers, and skew correction and colour
# reduction. Included from dtr1/CMakeLists.txt.
add_library(kvdtr1_variants OBJECT
  variants/IpcVersion1.cpp
  variants/MarginParameterBuiltIn.cpp
  variants/ScannerBuiltIn.cpp
  variants/ScannerInfoBuiltIn.cpp)
target_link_libraries(kvdtr1_variants PUBLIC kvipc_common kvanalysis_common kvwin_headers)
set_target_properties(kvdtr1_variants PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)

add_library(kvdtr SHARED)
target_link_libraries(kvdtr PRIVATE kvanalysis_common kvanalysis_reflective kvipc_common kvdtr1_variants kvwin_headers)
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
