// The encoder's chunk writing, read back by the tests' own chunk reader: a
// zlib stream longer than a chunk can hold is cut into IDAT chunks in order,
// each with its CRC. The limit is made small here; the encoder's own is 2 GB.

#include "media/image/PngChunks.h"
#include "support/PngChunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace strovane;

namespace {

TEST(PngDataChunks, AStreamIsCutIntoChunksOfTheLongestLengthInOrder) {
    constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Exactly one chunk's worth, one byte over, several chunks and a short last one.
    for (const std::size_t streamSize : {std::size_t{0}, std::size_t{5}, std::size_t{6}, std::size_t{23}}) {
        SCOPED_TRACE(streamSize);
        constexpr std::size_t Longest = 5;
        std::string stream;
        for (std::size_t i = 0; i < streamSize; ++i)
            stream.push_back(static_cast<char>('a' + i));
        const std::size_t chunks = streamSize / Longest + 2; // with room to spare, and IEND
        std::vector<std::uint8_t> file(sizeof Signature + streamSize + chunks * png::ChunkFrame);
        std::memcpy(file.data(), Signature, sizeof Signature);
        std::uint8_t* const first = file.data() + sizeof Signature;
        std::memcpy(first + 8, stream.data(), streamSize);
        std::uint8_t* const end = first + png::writeDataChunks(first, streamSize, Longest);
        file.resize(static_cast<std::size_t>(png::closeChunk(end, "IEND", 0) - file.data()));

        const std::vector<test::PngChunk> read = test::pngChunks(std::string(file.begin(), file.end()));
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(read.back().type, "IEND");
        std::string joined;
        for (std::size_t i = 0; i + 1 < read.size(); ++i) {
            EXPECT_EQ(read[i].type, "IDAT");
            EXPECT_TRUE(read[i].crcRight) << i;
            EXPECT_LE(read[i].data.size(), Longest);
            // Only the last one is short.
            if (i + 2 < read.size()) {
                EXPECT_EQ(read[i].data.size(), Longest);
            }
            joined += read[i].data;
        }
        EXPECT_EQ(read.size(), (streamSize + Longest - 1) / Longest + (streamSize == 0 ? 2 : 1));
        EXPECT_EQ(joined, stream);
    }
}

} // namespace
