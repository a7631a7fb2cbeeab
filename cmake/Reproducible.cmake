# Builds of the same source in different folders give the same programs, byte for byte: the
# folders' paths, which reach the debug information (and through it the build id) and __FILE__,
# are written as "." instead. The build folder comes last so that it wins when it lies inside the
# source folder. Debug builds keep the real paths for the debugger.
add_compile_options(
    $<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>
    $<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>)
# Folders made by an install get the same permissions whatever the umask, and so do the packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
