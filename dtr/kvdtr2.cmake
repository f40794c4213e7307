# libkvdtr2, the second-generation detection library: the analysis core with
# its hardware-data variant, the IPC_* family, the margin code, the request
# records, the managers, the module factory, the page-processing manager and
# its workers, and the DTR_* family. Included from dtr/CMakeLists.txt.
add_library(kvdtr2_family OBJECT
  DtrExports.h DtrExports.cpp
  DTRMgrCtrl.h DTRMgrCtrl.cpp
  DTR1Access.h DTR1Access.cpp
  ModuleName.h ModuleName.cpp
  DTRMgr.h DTRMgr.cpp
  DTR1.h DTR1.cpp
  DTR2.h DTR2.cpp
  SkewMgr.h SkewMgr.cpp
  CRMgr.h CRMgr.cpp
  IpcVersion2.cpp
  MarginParameterHrd.cpp)
target_include_directories(kvdtr2_family PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kvdtr2_family PUBLIC kvdtr2_pdoc kvdtr2_records kvipc_common kvanalysis_hrd
  kvanalysis_common kvwin_headers)
set_target_properties(kvdtr2_family PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON POSITION_INDEPENDENT_CODE ON)

add_library(kvdtr2 SHARED)
target_link_libraries(kvdtr2 PRIVATE kvdtr2_family kvdtr2_pdoc kvdtr2_records kvipc_common kvanalysis_hrd
  kvanalysis_reflective kvanalysis_common kvwin_headers)
set_target_properties(kvdtr2 PROPERTIES
  OUTPUT_NAME kvdtr2
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LINKER_LANGUAGE CXX)
target_link_options(kvdtr2 PRIVATE -Wl,-Bsymbolic)
