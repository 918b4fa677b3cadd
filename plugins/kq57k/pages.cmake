# The KQ-57K configuration pages as a static library: the plug-in and the test suites link it.
add_library(kq57kpages STATIC
  ${CMAKE_CURRENT_LIST_DIR}/informations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/informations.h
  ${CMAKE_CURRENT_LIST_DIR}/inputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inputs.h
  ${CMAKE_CURRENT_LIST_DIR}/outputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outputs.h
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.h
  ${CMAKE_CURRENT_LIST_DIR}/settings.ui
  ${CMAKE_CURRENT_LIST_DIR}/texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texts.h
  ${CMAKE_CURRENT_LIST_DIR}/users.cpp
  ${CMAKE_CURRENT_LIST_DIR}/users.h)
target_include_directories(kq57kpages PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kq57kpages PUBLIC kq57kmodel Framework Qt5::Widgets)
