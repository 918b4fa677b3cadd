# The events page: its proxy, the filter dialog's form and companions, and the history export.
target_sources(kq57kevents PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/eventsfilterdialog.ui
  ${CMAKE_CURRENT_LIST_DIR}/filterlistitems.cpp ${CMAKE_CURRENT_LIST_DIR}/filterlistitems.h
  ${CMAKE_CURRENT_LIST_DIR}/usersproxymodel.cpp ${CMAKE_CURRENT_LIST_DIR}/usersproxymodel.h
  ${CMAKE_CURRENT_LIST_DIR}/eventsproxymodel.cpp ${CMAKE_CURRENT_LIST_DIR}/eventsproxymodel.h
  ${CMAKE_CURRENT_LIST_DIR}/events.cpp ${CMAKE_CURRENT_LIST_DIR}/events.h ${CMAKE_CURRENT_LIST_DIR}/events.ui
  ${CMAKE_CURRENT_LIST_DIR}/historyexport.cpp ${CMAKE_CURRENT_LIST_DIR}/historyexport.h)
target_link_libraries(kq57kevents PUBLIC Framework Qt5::PrintSupport)

# The page's icons travel as objects that every consumer links directly (a .qrc inside a
# static library is dropped).
add_library(kq57keventsResources OBJECT ${CMAKE_SOURCE_DIR}/resources/kq57k/events/events.qrc)
target_link_libraries(kq57keventsResources PRIVATE Qt5::Core)
target_sources(kq57kevents INTERFACE $<TARGET_OBJECTS:kq57keventsResources>)
add_dependencies(kq57kevents kq57keventsResources)
