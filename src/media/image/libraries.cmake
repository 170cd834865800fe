# The codec libraries behind the picture writer's encoders.
pkg_check_modules(STROVANE_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg libtiff-4 libopenjp2 imagequant)
find_package(GIF REQUIRED)
target_link_libraries(strovane_media PRIVATE PkgConfig::STROVANE_IMAGE_LIBS GIF::GIF)
