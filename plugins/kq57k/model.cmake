# The KQ-57K configuration model and its parameter description as a static library:
# the plug-in and the test suites link it.
add_library(kq57kmodel STATIC
  ${CMAKE_CURRENT_LIST_DIR}/configuration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/configuration.h)
target_include_directories(kq57kmodel PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kq57kmodel PUBLIC kq57kwebimport contract Framework Qt5::Core)

# The description travels as objects that every consumer links directly, so its
# static registration always runs (a .qrc inside a static library is dropped).
add_library(kq57kmodelResources OBJECT ${CMAKE_SOURCE_DIR}/resources/kq57k/kq57k.qrc)
target_link_libraries(kq57kmodelResources PRIVATE Qt5::Core)
target_sources(kq57kmodel INTERFACE $<TARGET_OBJECTS:kq57kmodelResources>)
add_dependencies(kq57kmodel kq57kmodelResources)
