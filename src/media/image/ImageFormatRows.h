#pragma once
// The picture formats, one row each: everything the program says or does
// about a format is read from its row. Adding a format is its encoder file,
// its whole-picture check (PictureCheck.cpp) and one row here; the writer's
// operation, the format table, the output list, the save dialog's types, the
// command line's parser, help and messages all follow from the row.
//
// A row is FORMAT(operation, encoder, check, fields...): the picture writer's
// operation it gives ImageFile (ImageFile::SaveBMP), the function returning
// its encoder, the function telling a whole picture of it (PictureCheck.h),
// then the ImageFormat fields it sets, by name (ImageFormats.h says what each
// means). A list like this is a macro because the writer's operations are
// named members, which no table of values can declare.
//
// Rows are in the output list's order, which is also the order the command
// line lists them in; TIFF is last, as only the save dialog offers it.
//
// Work areas: the encoded picture in memory plus the encoder's own buffers,
// from the peak memory of writing 1080p noise (the largest output) less the
// frame, measured with /usr/bin/time (image_encode_bench work tells it for
// one picture). GIF holds a byte a pixel of palette indices beside the file
// (1.9 bytes a pixel at 1080p). OpenJPEG is given one tile at a time, so
// beside the codestream it keeps a tile's samples and work: 5.2 bytes a pixel
// at 1080p, 2.2 at 4K, where two pictures then fit the pool's budget.
//
// Transparency: PNG, TIFF, TGA and JPEG 2000 keep a frame's alpha, GIF keeps
// one transparent palette entry; the rest get the frame laid over the
// background (no alpha field: AlphaSupport::None).
//
// The save dialog's TIF pattern names "*.TIF" twice and also "*.cpt"; users
// know the list as it stands, so it stays that way.

// clang-format off
#define STROVANE_IMAGE_FORMATS(FORMAT)                                                                       \
    FORMAT(SaveBMP, bmpEncoder, wholeBmp, .name = "bmp", .extension = ".bmp", .listLabel = "BMP",            \
           .dialogPosition = 1, .dialogType = {"BMP Files (*.bmp)", "*.bmp"}, .workBytesPerPixel = 2)        \
    FORMAT(SaveGIF, gifEncoder, wholeGif, .name = "gif", .extension = ".gif", .listLabel = "GIF",            \
           .dialogPosition = 3, .dialogType = {"GIF Files (*.gif)", "*.gif"}, .workBytesPerPixel = 3,        \
           .alpha = AlphaSupport::AllOrNothing)                                                              \
    FORMAT(SavePNG, pngEncoder, wholePng, .name = "png", .extension = ".png", .listLabel = "PNG",            \
           .dialogPosition = 9, .dialogType = {"PNG Files (*.png)", "*.png"}, .workBytesPerPixel = 3,        \
           .alpha = AlphaSupport::Full)                                                                      \
    FORMAT(SaveJPEG, jpegEncoder, wholeJpeg, .name = "jpeg", .extension = ".jpeg", .alias = "jpg",           \
           .listLabel = "JPEG", .dialogPosition = 2, .dialogType = {"JPEG Files (*.jpg)", "*.jpg"},          \
           .workBytesPerPixel = 2)                                                                           \
    FORMAT(SaveEMF, emfEncoder, wholeEmf, .name = "emf", .extension = ".emf", .listLabel = "EMF",            \
           .dialogPosition = 7, .dialogType = {"EMF Files (*.emf)", "*.emf"}, .workBytesPerPixel = 2)        \
    FORMAT(SaveWMF, wmfEncoder, wholeWmf, .name = "wmf", .extension = ".wmf", .listLabel = "WMF",            \
           .dialogPosition = 6, .dialogType = {"WMF Files (*.wmf)", "*.wmf"}, .workBytesPerPixel = 2)        \
    FORMAT(SavePCX, pcxEncoder, wholePcx, .name = "pcx", .extension = ".pcx", .listLabel = "PCX",            \
           .dialogPosition = 5, .dialogType = {"PCX Files (*.pcx)", "*.pcx"}, .workBytesPerPixel = 5)        \
    FORMAT(SaveTGA, tgaEncoder, wholeTga, .name = "tga", .extension = ".tga", .listLabel = "TGA",            \
           .dialogPosition = 8, .dialogType = {"TGA Files (*.tga)", "*.tga"}, .workBytesPerPixel = 5,        \
           .alpha = AlphaSupport::Full)                                                                      \
    FORMAT(SaveJ2K, j2kEncoder, wholeJ2k, .name = "j2k", .extension = ".j2k", .listLabel = "j2k",            \
           .dialogPosition = 11, .dialogType = {"JPEG2000 Files (*.j2k)", "*.j2k"}, .workBytesPerPixel = 5,  \
           .alpha = AlphaSupport::Full)                                                                      \
    FORMAT(SaveRAS, rasEncoder, wholeRas, .name = "ras", .extension = ".ras", .listLabel = "ras",            \
           .dialogPosition = 10, .dialogType = {"RAS Files (*.ras)", "*.ras"}, .workBytesPerPixel = 2)       \
    FORMAT(SaveTIF, tiffEncoder, wholeTiff, .name = "tif", .extension = ".tif", .unlistedAlias = "tiff",     \
           .dialogPosition = 4, .dialogType = {"TIF Files (*.tif)", "*.TIF;*.TIF;*.cpt"},                    \
           .workBytesPerPixel = 5, .alpha = AlphaSupport::Full)
// clang-format on
