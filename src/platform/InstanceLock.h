#pragma once
// The claim of the one running instance: a lock file that names the process
// holding it. A lock left behind by a process that is gone (a crash, a kill)
// is taken over, so it never blocks the next start.

#include <QLockFile>
#include <QString>

namespace strovane {

class InstanceLock {
public:
    explicit InstanceLock(const QString& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object now holds the lock; false while a live process holds it.
    bool tryClaim();

private:
    QLockFile m_file;
};

} // namespace strovane
