# kvhost: the command-line host that drives a plug-in module (platform/hostdriver).
add_executable(kvhost "${CMAKE_CURRENT_LIST_DIR}/kvhost.cpp")
# The window system is linked here, and exported, so that the module's editor and the host's
# window share one event loop and one set of scripted services.
target_link_libraries(kvhost PRIVATE kv_hostdriver kv_platform_wsys PkgConfig::SNDFILE)
target_include_directories(kvhost PRIVATE "${PROJECT_SOURCE_DIR}")
# Modules resolve the host entry points in the executable.
set_target_properties(kvhost PROPERTIES ENABLE_EXPORTS ON)
