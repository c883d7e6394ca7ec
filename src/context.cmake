# The Application manifest, built from the generated tables.
add_library(orv_context STATIC ${CMAKE_CURRENT_LIST_DIR}/context.cpp)
target_include_directories(orv_context PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orv_context PUBLIC orv_app_config PRIVATE orv_generated)
orv_strict(orv_context)
