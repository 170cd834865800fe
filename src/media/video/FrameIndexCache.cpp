#include "media/video/FrameIndexCache.h"

#include "media/video/FfmpegError.h"
#include "media/video/InputFile.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <list>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

namespace strovane::ff {
namespace {

constexpr std::size_t Kept = 8;
// How often a waiter looks at a stop flag nobody signals.
constexpr std::chrono::milliseconds StopPoll{20};

// Set when the cache goes at the process's end: passes still running give up.
std::atomic<bool> exiting{false};

std::atomic<int> startedPasses{0};
std::atomic<int> finishedPasses{0};
std::atomic<int> failedPasses{0};
std::atomic<int> stoppedPasses{0};

// Passes running, and the hold tests put on them. Never destroyed: a pass
// still running at the process's end reports here.
struct Activity {
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    // Read without the lock at every packet, where a pass is never held
    // outside the tests; set and waited on under it.
    std::atomic<bool> held{false};
};

Activity& activity() {
    static Activity* const a = new Activity;
    return *a;
}

void countRunning(int change) {
    Activity& a = activity();
    const std::lock_guard guard(a.lock);
    a.running += change;
    a.changed.notify_all();
}

} // namespace

struct FramePassClaimant {
    // Both guarded by the lock of the pass the claimant is on.
    const std::atomic<bool>* stop = nullptr;
    std::vector<std::function<void(const FrameIndex&)>> done;

    bool wants() const noexcept { return stop == nullptr || !stop->load(); }
};

class FramePass {
public:
    enum class State { Running, Finished, Failed, Stopped };

    explicit FramePass(std::string file) : path(std::move(file)) {}

    // Joins claimant to the pass; false when the pass has given up (or is
    // about to), so that a new one must be started.
    bool attach(const std::shared_ptr<FramePassClaimant>& claimant) {
        const std::lock_guard guard(lock);
        if (abandoned || state == State::Stopped)
            return false;
        claimants.push_back(claimant);
        return true;
    }

    void detach(const FramePassClaimant* claimant) {
        const std::lock_guard guard(lock);
        std::erase_if(claimants, [&](const auto& c) { return c.get() == claimant; });
    }

    // The pass made on the caller's thread: it is over before anyone waits.
    void settle(std::shared_ptr<const FrameIndex> index) {
        ++startedPasses;
        ++finishedPasses;
        const std::lock_guard guard(lock);
        state = State::Finished;
        result = std::move(index);
    }

    void start(const std::shared_ptr<FramePass>& self) {
        ++startedPasses;
        countRunning(+1);
        try {
            std::thread([self] { self->run(); }).detach();
        } catch (const std::system_error&) {
            // No thread to be had (a process limit): the first to wait runs it.
            countRunning(-1);
            const std::lock_guard guard(lock);
            needsRunner = true;
        }
    }

    // Asked at every packet and by every blocking read of the pass.
    bool shouldStop() {
        for (;;) {
            {
                const std::lock_guard guard(lock);
                if (!abandoned)
                    abandoned = exiting.load() || std::none_of(claimants.begin(), claimants.end(),
                                                               [](const auto& c) { return c->wants(); });
                if (abandoned)
                    return true;
            }
            Activity& a = activity();
            if (!a.held.load())
                return false;
            std::unique_lock held(a.lock);
            if (!a.held.load())
                return false;
            // (Claims withdrawn signal nothing here: look again shortly.)
            a.changed.wait_for(held, StopPoll);
        }
    }

    // The pass itself; settles the outcome and calls whoever waits for it.
    void run() {
        std::shared_ptr<const FrameIndex> index;
        std::exception_ptr error;
        try {
            index = std::make_shared<const FrameIndex>(
                buildFrameIndex(path, IndexPass::Quickest, [this] { return shouldStop(); }));
        } catch (...) {
            error = std::current_exception();
        }
        std::vector<std::function<void(const FrameIndex&)>> calls;
        {
            const std::lock_guard guard(lock);
            if (index) {
                state = State::Finished;
                result = index;
                for (const auto& c : claimants)
                    std::move(c->done.begin(), c->done.end(), std::back_inserter(calls));
                for (const auto& c : claimants)
                    c->done.clear();
                ++finishedPasses;
            } else if (abandoned) {
                // Claimants keep what they asked for: a claim that starts
                // the pass again carries it over.
                state = State::Stopped;
                ++stoppedPasses;
            } else {
                state = State::Failed;
                failure = error;
                for (const auto& c : claimants)
                    c->done.clear();
                ++failedPasses;
            }
            changed.notify_all();
        }
        for (auto& call : calls) {
            try {
                call(*index);
            } catch (...) {
                // Whoever asked has no way to hear of it here; the pass goes on to end.
            }
        }
        countRunning(-1);
    }

    const std::string path;
    std::mutex lock;
    std::condition_variable changed;
    State state = State::Running;
    bool abandoned = false;   // nobody wanted the index any more: the pass gives up
    bool needsRunner = false; // no thread could be started for it
    std::shared_ptr<const FrameIndex> result;
    std::exception_ptr failure;
    std::vector<std::shared_ptr<FramePassClaimant>> claimants;
};

namespace {

struct Entry {
    std::string path;
    FileIdentity identity;
    std::shared_ptr<FramePass> pass;
};

struct Cache {
    std::mutex lock;
    std::list<Entry> entries; // most recently used first
    ~Cache() { exiting = true; }
};

Cache& cache() {
    static Cache c;
    return c;
}

// Keeps pass as the most recently used; the one least recently used goes
// (to dropped) beyond Kept.
void remember(Cache& c, Entry entry, std::vector<std::shared_ptr<FramePass>>& dropped) {
    c.entries.push_front(std::move(entry));
    if (c.entries.size() > Kept) {
        dropped.push_back(std::move(c.entries.back().pass));
        c.entries.pop_back();
    }
}

// Puts claimant on the pass over path, starting one where none that still
// runs or has finished is kept: on opened, where it is given and holds a
// sample table to read, else on a thread of its own.
std::shared_ptr<FramePass> claimPass(const std::string& path,
                                     const std::shared_ptr<FramePassClaimant>& claimant,
                                     InputFile* opened = nullptr) {
    const FileIdentity identity = identityOf(path);
    Cache& c = cache();
    // Passes let go of are dropped after the lock is left.
    std::vector<std::shared_ptr<FramePass>> dropped;
    {
        const std::lock_guard guard(c.lock);
        const auto found = std::find_if(c.entries.begin(), c.entries.end(), [&](const Entry& e) {
            return e.path == path && identity.valid() && e.identity == identity;
        });
        if (found != c.entries.end() && found->pass->attach(claimant)) {
            c.entries.splice(c.entries.begin(), c.entries, found);
            return found->pass;
        }
        if (found != c.entries.end()) { // a pass that gave up: start again
            dropped.push_back(std::move(found->pass));
            c.entries.erase(found);
        }
    }
    auto pass = std::make_shared<FramePass>(path);
    pass->attach(claimant);
    // (Outside the cache's lock: other files go on meanwhile.) Where reading
    // the table fails, a pass of its own tells why, as it would have.
    std::optional<FrameIndex> fromTable;
    if (opened != nullptr) {
        try {
            fromTable = sampleTableIndex(*opened);
        } catch (const std::exception&) {
            opened->leaveStart();
        }
    }
    if (fromTable)
        pass->settle(std::make_shared<const FrameIndex>(std::move(*fromTable)));
    {
        const std::lock_guard guard(c.lock);
        remember(c, {path, identity, pass}, dropped);
    }
    if (!fromTable)
        pass->start(pass);
    return pass;
}

} // namespace

FileIdentity identityOf(const std::string& path) noexcept {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    const auto ns = [](const timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::int64_t>(info.st_size), ns(info.st_mtim), ns(info.st_ctim)};
}

FrameIndexClaim claimFrameIndex(const std::string& path, const std::atomic<bool>* stop, InputFile* opened) {
    FrameIndexClaim claim;
    claim.m_claimant = std::make_shared<FramePassClaimant>();
    claim.m_claimant->stop = stop;
    claim.m_pass = claimPass(path, claim.m_claimant, opened);
    return claim;
}

FrameIndexClaim::FrameIndexClaim() noexcept = default;

FrameIndexClaim::~FrameIndexClaim() {
    withdraw();
}

FrameIndexClaim::FrameIndexClaim(FrameIndexClaim&& other) noexcept
    : m_pass(std::move(other.m_pass)), m_claimant(std::move(other.m_claimant)) {}

FrameIndexClaim& FrameIndexClaim::operator=(FrameIndexClaim&& other) noexcept {
    if (this != &other) {
        withdraw();
        m_pass = std::move(other.m_pass);
        m_claimant = std::move(other.m_claimant);
    }
    return *this;
}

void FrameIndexClaim::withdraw() noexcept {
    if (m_pass)
        m_pass->detach(m_claimant.get());
    m_pass.reset();
    m_claimant.reset();
}

std::shared_ptr<const FrameIndex> FrameIndexClaim::ready() const {
    if (!m_pass)
        return nullptr;
    const std::lock_guard guard(m_pass->lock);
    return m_pass->state == FramePass::State::Finished ? m_pass->result : nullptr;
}

std::shared_ptr<const FrameIndex> FrameIndexClaim::wait() {
    for (;;) {
        FramePass& pass = *m_pass;
        bool runHere = false;
        {
            std::unique_lock guard(pass.lock);
            for (;;) {
                if (pass.state == FramePass::State::Finished)
                    return pass.result;
                if (pass.state == FramePass::State::Failed)
                    std::rethrow_exception(pass.failure);
                if (!m_claimant->wants() || (pass.state == FramePass::State::Stopped && exiting))
                    fail(pass.path, "stopped");
                if (pass.state == FramePass::State::Stopped)
                    break;
                if (pass.needsRunner) {
                    pass.needsRunner = false;
                    runHere = true;
                    break;
                }
                // A stop flag signals nothing: it is looked at again shortly.
                pass.changed.wait_for(guard, StopPoll);
            }
        }
        if (runHere) {
            countRunning(+1);
            pass.run();
            continue;
        }
        // Stopped while this claim's flag was up, which it is no longer: the
        // claimant moves to a new pass, with what it asked to be told.
        const std::string path = pass.path;
        pass.detach(m_claimant.get());
        m_pass.reset();
        m_pass = claimPass(path, m_claimant);
    }
}

void FrameIndexClaim::setStopFlag(const std::atomic<bool>* stop) {
    if (!m_pass)
        return;
    const std::lock_guard guard(m_pass->lock);
    m_claimant->stop = stop;
}

void FrameIndexClaim::whenDone(std::function<void(const FrameIndex&)> done) {
    if (!m_pass)
        return;
    std::shared_ptr<const FrameIndex> index;
    {
        const std::lock_guard guard(m_pass->lock);
        if (m_pass->state == FramePass::State::Finished)
            index = m_pass->result;
        else if (m_pass->state != FramePass::State::Failed)
            m_claimant->done.push_back(std::move(done));
    }
    if (index)
        done(*index);
}

FramePassCounts framePassCounts() {
    return {startedPasses.load(), finishedPasses.load(), failedPasses.load(), stoppedPasses.load()};
}

void holdFramePasses(bool held) {
    Activity& a = activity();
    const std::lock_guard guard(a.lock);
    a.held = held;
    a.changed.notify_all();
}

void waitForFramePasses() {
    Activity& a = activity();
    std::unique_lock guard(a.lock);
    a.changed.wait(guard, [&] { return a.running == 0; });
}

} // namespace strovane::ff
