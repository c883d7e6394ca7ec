# The shell executable, build/orvinel-desktop: process entry and start-up on
# top of the framework's application builder, the manifest and the store.
if(NOT ORV_BUILD_SHELL)
  return()
endif()

# Start-up (`run`), apart from the process entry so that tests can start up
# over other tables.
add_library(orv_shell STATIC ${CMAKE_CURRENT_LIST_DIR}/lib.cpp)
target_link_libraries(orv_shell PUBLIC orv_app orv_context orv_store)
orv_strict(orv_shell)

add_executable(orvinel-desktop ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
set_target_properties(orvinel-desktop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(orvinel-desktop PRIVATE orv_shell)
orv_strict(orvinel-desktop)
include(GNUInstallDirs)
install(TARGETS orvinel-desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT shell)
