# Plain pages with shapes in millimetres for the page-processing workers.
target_sources(kvtest_support PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WorkerPages.cpp ${CMAKE_CURRENT_LIST_DIR}/WorkerPages.h)
