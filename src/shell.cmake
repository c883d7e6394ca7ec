# The shell executable, build/orvinel-desktop: process entry and start-up on
# top of the framework's window host, the manifest and the store.
if(NOT ORV_BUILD_SHELL OR NOT TARGET orv_host)
  return()
endif()
if(NOT (TARGET orv_context AND TARGET orv_store AND TARGET orv_ipc_gate))
  message(STATUS "orvinel-desktop is not built: the store or the manifest is missing")
  return()
endif()

# The framework's application builder; it reads the manifest's types, which
# only exist from here on.
add_library(orv_app STATIC ${CMAKE_SOURCE_DIR}/framework/host/app.cpp)
target_link_libraries(orv_app PUBLIC orv_host orv_ipc_gate orv_context orv_window_plugins)
orv_strict(orv_app)

add_executable(orvinel-desktop ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/lib.cpp)
set_target_properties(orvinel-desktop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(orvinel-desktop PRIVATE orv_app orv_store)
orv_strict(orvinel-desktop)
