set(ORV_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/utf16_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io_error_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_system_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/busy_retry_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/place_file_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dir_listing_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/known_folders_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_name_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_protection_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protected_file_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_windows.cpp)
# uuid holds FOLDERID_RoamingAppData; bcrypt the random source of the
# temporary names.
set(ORV_PLATFORM_LIBRARIES shell32 ole32 crypt32 uuid bcrypt)
