#pragma once
// The count pass reads a whole file; its result is kept for the process's
// life (a few files' worth), keyed by the file's identity, so opening the
// same unchanged file again (the information dialog, a second look) costs
// nothing. The pass runs on a thread of its own, for as long as someone
// wants its result: each open file holds a claim on it, and a pass whose
// claims are all withdrawn (the file closed) or stopped (the stop flag
// raised) gives up at its next packet or read. Nothing that drops a pass,
// a claim or a kept result waits for the pass.

#include "media/video/FrameIndex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace strovane::ff {

// Which file, in which state: a file replaced or written since has another.
// The change time is part of it: a file rewritten in place to the same size
// with its modification time put back (cp -p, touch -d) keeps the rest, but
// no program can set the change time.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool valid() const noexcept { return size >= 0; }
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::string& path) noexcept;

class FramePass;
struct FramePassClaimant;

// One open file's claim on the count pass over it. Not for use from two
// threads at once (the pass itself runs apart and may call whenDone's
// function on its own thread).
class FrameIndexClaim {
public:
    FrameIndexClaim() noexcept;
    ~FrameIndexClaim(); // withdraws the claim
    FrameIndexClaim(FrameIndexClaim&&) noexcept;
    FrameIndexClaim& operator=(FrameIndexClaim&&) noexcept;
    FrameIndexClaim(const FrameIndexClaim&) = delete;
    FrameIndexClaim& operator=(const FrameIndexClaim&) = delete;

    explicit operator bool() const noexcept { return m_pass != nullptr; }

    // The index once the pass has finished; nullptr while it runs (or when it
    // failed or was stopped). Never waits.
    std::shared_ptr<const FrameIndex> ready() const;

    // Waits for the index. Throws MediaError when the pass failed, and
    // "stopped" once the claim's stop flag holds true. A pass that was
    // stopped while this claim's own flag is down again starts anew.
    std::shared_ptr<const FrameIndex> wait();

    // While *stop holds true the claim no longer keeps the pass going, and
    // wait() gives up. nullptr: none.
    void setStopFlag(const std::atomic<bool>* stop);

    // done is called once with the index: on the thread that finishes the
    // pass, or at once when it has finished. Never when the pass fails, nor
    // after the claim is withdrawn, unless the pass's thread had already taken
    // the call up. A pass stopped and started again by wait() carries it over.
    void whenDone(std::function<void(const FrameIndex&)> done);

private:
    friend FrameIndexClaim claimFrameIndex(const std::string&, const std::atomic<bool>*, InputFile*);
    void withdraw() noexcept;

    std::shared_ptr<FramePass> m_pass;
    std::shared_ptr<FramePassClaimant> m_claimant;
};

class InputFile;

// A claim on the index of path's video stream: from an earlier pass over the
// same unchanged file, from one still running, or from a pass started now.
// Given opened, the file just opened and not yet read from, a pass that
// needs only its sample table (sampleTableIndex) reads it there, on this
// thread, before the claim is returned: opening the file a second time for
// the pass would cost more than the pass.
FrameIndexClaim claimFrameIndex(const std::string& path, const std::atomic<bool>* stop = nullptr,
                                InputFile* opened = nullptr);

// What became of the passes started in this process.
struct FramePassCounts {
    int started = 0;
    int finished = 0; // with an index
    int failed = 0;   // with a MediaError about the file
    int stopped = 0;  // given up: nobody wanted the index any more
};
FramePassCounts framePassCounts();

// For tests: while held, a pass waits as it starts reading the file (giving
// up as usual once nobody wants it). Releasing lets every held pass go on.
void holdFramePasses(bool held);
// For tests: returns once no pass is running (held passes that are still
// wanted keep it waiting).
void waitForFramePasses();

} // namespace strovane::ff
