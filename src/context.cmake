# The Application manifest, built from the generated tables.
add_library(orv_context STATIC ${CMAKE_CURRENT_LIST_DIR}/context.cpp)
target_include_directories(orv_context PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(orv_context PUBLIC orv_acl orv_assets orv_url nlohmann_json::nlohmann_json PRIVATE orv_generated)
orv_strict(orv_context)

# For tests of a failed start-up: the same manifest code over tables whose
# development URL does not parse, so build_context throws ContextError.
if(ORV_BUILD_TESTS)
  orv_generate_manifest_headers(orv_context_broken_files ${CMAKE_BINARY_DIR}/generated-broken ON)
  add_library(orv_context_broken_manifest STATIC ${CMAKE_CURRENT_LIST_DIR}/context.cpp)
  target_include_directories(orv_context_broken_manifest BEFORE PRIVATE ${CMAKE_BINARY_DIR}/generated-broken)
  target_include_directories(orv_context_broken_manifest PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(orv_context_broken_manifest PUBLIC orv_acl orv_assets orv_url nlohmann_json::nlohmann_json)
  add_dependencies(orv_context_broken_manifest orv_context_broken_files)
  orv_strict(orv_context_broken_manifest)
endif()
