#pragma once
// Extracting allocates and frees buffers of megabytes several times per frame:
// the decoded picture, the converted FrameBits, each encoder's work area
// (libjpeg keeps a whole picture's coefficients, OpenJPEG the codestream).
// glibc gives blocks that large straight back to the kernel on free and takes
// fresh, zero-filled pages for the next one; on a virtual machine that page
// faulting cost twice the CPU time of the encoding itself (measured with
// bench/extract.sh: a JPEG extraction ran 3x faster without it).

namespace strovane {

// Keeps freed large blocks in the process's heap for the next allocation
// instead of returning them at once, and has threads made after the call
// share that heap. The peak memory stays what the frames in flight need;
// only the churn goes. Process-wide, idempotent, thread-safe; a program that
// extracts on a thread of its own calls it before it makes any thread.
//
// It lasts for the life of the process: glibc has no way back to its own
// sliding threshold once one is set. In the desktop program that is the cost
// of extracting at the command line's speed: blocks of up to 32 MiB freed
// later (decoded pictures, Qt's images) also stay in the heap for reuse, at
// most 64 MiB of them at the heap's top, and releaseFreeMemory() at the end
// of every run gives back what a run left free.
void keepLargeBuffersForReuse() noexcept;

// Gives the heap's free memory back to the system, for the end of a run.
void releaseFreeMemory() noexcept;

} // namespace strovane
