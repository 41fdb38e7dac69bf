# The settings as the command line names them: pure, so that the fuzz build,
# which takes no more of platform/posix than this and the terminal, has them
# too.
add_library(posix_settings STATIC ${CMAKE_CURRENT_LIST_DIR}/settings.cpp)
target_link_libraries(posix_settings PUBLIC setup_core posix_terminal)
tuneyard_hosted(posix_settings)
