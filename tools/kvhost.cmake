# kvhost: the command-line host that drives a plug-in module (platform/hostdriver).
add_executable(kvhost "${CMAKE_CURRENT_LIST_DIR}/kvhost.cpp"
               "${CMAKE_CURRENT_LIST_DIR}/host/MeterReport.cpp"
               $<TARGET_OBJECTS:kv_leak_suppressions>)
# The window system is linked here, and exported, so that the module's editor and the host's
# window share one event loop and one set of scripted services. kv_plugin gives the meter's
# history record and state layout, which kvhost reads from the saved state.
target_link_libraries(kvhost PRIVATE kv_hostdriver kv_platform_wsys kv_plugin PkgConfig::SNDFILE)
target_include_directories(kvhost PRIVATE "${PROJECT_SOURCE_DIR}")
# Modules resolve the host entry points in the executable.
set_target_properties(kvhost PROPERTIES ENABLE_EXPORTS ON)
# The meter module is loaded by default (modules/korvanelle builds it into this folder).
target_compile_definitions(kvhost PRIVATE
                           KVHOST_DEFAULT_MODULE="${CMAKE_BINARY_DIR}/modules/Korvanelle.so")
