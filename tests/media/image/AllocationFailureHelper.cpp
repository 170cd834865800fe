// Writes one picture over and over, failing the first, second, third, ...
// heap allocation of each attempt in turn (with AllocationFailureShim in
// LD_PRELOAD), until an attempt makes fewer allocations than the one failed.
//   allocation_failure_helper FORMAT WIDTH HEIGHT FOLDER
// Each attempt must either write a complete file or throw MediaError naming
// the path, leaving nothing behind; a double free or a write through a null
// pointer ends the process instead. Exit 0 with a summary line when every
// attempt behaved, 1 with the attempt that did not, 3 without the shim.

#include "media/MediaError.h"
#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <iterator>
#include <new>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    const strovane::ImageFormat* format = strovane::findImageFormat(argv[1]);
    if (format == nullptr)
        return 2;
    using Arm = void (*)(long);
    using Failed = int (*)();
    const auto arm = reinterpret_cast<Arm>(::dlsym(RTLD_DEFAULT, "strovaneFailAllocation"));
    const auto hasFailed = reinterpret_cast<Failed>(::dlsym(RTLD_DEFAULT, "strovaneAllocationFailed"));
    if (arm == nullptr || hasFailed == nullptr) {
        std::fprintf(stderr, "allocation_failure_helper: run with the shim in LD_PRELOAD\n");
        return 3;
    }
    // The shim must be the allocator the libraries reach; under the
    // sanitizers operator new bypasses malloc, so only C allocations fail.
    arm(1);
    void* volatile probe = std::malloc(64);
    arm(0);
    if (probe != nullptr) {
        std::free(probe);
        std::fprintf(stderr, "allocation_failure_helper: malloc does not go through the shim\n");
        return 3;
    }
    // Noise: the encoders' output buffers must grow several times.
    const strovane::FrameBits frame = strovane::test::noiseFrame(std::atoi(argv[2]), std::atoi(argv[3]));
    const fs::path folder = argv[4];
    const std::string path = (folder / "picture").string();
    strovane::ImageFile writer;
    int refused = 0;
    for (long n = 1;; ++n) {
        std::string error;
        arm(n);
        try {
            (writer.*format->save)(frame, path);
        } catch (const strovane::MediaError& e) {
            error = e.what();
        } catch (const std::bad_alloc&) {
            error = "std::bad_alloc escaped the writer";
        }
        arm(0);
        const bool hit = hasFailed() != 0;
        std::error_code ec;
        const bool written = fs::exists(path, ec);
        const bool others =
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()) != (written ? 1 : 0);
        if (!error.empty() && (error.rfind(path + ": ", 0) != 0 || written)) {
            std::printf("allocation %ld failed: %s\n", n, error.c_str());
            return 1;
        }
        if (others) {
            std::printf("allocation %ld failed: files left beside the picture\n", n);
            return 1;
        }
        refused += error.empty() ? 0 : 1;
        fs::remove(path, ec);
        if (!hit) {
            std::printf("%ld allocations failed in turn, %d writes refused\n", n - 1, refused);
            return 0;
        }
    }
}
