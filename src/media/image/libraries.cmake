# The codec libraries behind the picture writer's encoders.
pkg_check_modules(STROVANE_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(strovane_media PRIVATE PkgConfig::STROVANE_IMAGE_LIBS)
