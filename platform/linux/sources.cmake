set(ORV_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/path_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io_error_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_system_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dir_listing_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xdg_home_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/known_folders_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_folder_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_name_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_file_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_protection_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/heap_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locked_temp_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protected_file_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_linux.cpp
  ${CMAKE_CURRENT_LIST_DIR}/warn_once_linux.cpp)
find_package(Threads REQUIRED)
# GLib carries the causes of refused keys to the log.
pkg_check_modules(ORV_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
set(ORV_PLATFORM_LIBRARIES PkgConfig::SODIUM PkgConfig::ORV_GLIB Threads::Threads)
