#include "platform/InstanceLock.h"

#include <QDir>
#include <QFileInfo>

namespace strovane {

InstanceLock::InstanceLock(const QString& path) : m_file(path) {
    // Age never makes a lock stale: an instance may run for days. A lock is
    // stale only when the process it names no longer runs, which QLockFile
    // checks by itself.
    m_file.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() {
    m_file.unlock();
}

bool InstanceLock::tryClaim() {
    QDir().mkpath(QFileInfo(m_file.fileName()).absolutePath());
    return m_file.isLocked() || m_file.tryLock(0);
}

} // namespace strovane
