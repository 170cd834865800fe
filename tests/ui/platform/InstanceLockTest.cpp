// The single-instance claim: held while its holder lives, taken over when
// the holder is gone.

#include "platform/InstanceLock.h"
#include "support/TempDir.h"

#include <QFile>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace strovane {
namespace {

QString lockPath(const test::TempDir& dir) {
    // The runtime folder may not exist yet; the claim makes it.
    return QString::fromStdString((dir / "run" / "strovane.lock").string());
}

// A process id that no process has any more.
qint64 goneProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(InstanceLockTest, ASecondClaimFailsWhileTheFirstIsHeldAndSucceedsAfter) {
    test::TempDir dir;
    auto first = std::make_unique<InstanceLock>(lockPath(dir));
    ASSERT_TRUE(first->tryClaim());
    EXPECT_TRUE(first->tryClaim()) << "the holder may ask again";
    {
        InstanceLock second(lockPath(dir));
        EXPECT_FALSE(second.tryClaim());
    }
    first.reset();
    InstanceLock third(lockPath(dir));
    EXPECT_TRUE(third.tryClaim());
}

TEST(InstanceLockTest, ALockLeftByACrashedInstanceDoesNotBlock) {
    test::TempDir dir;
    {
        InstanceLock made(lockPath(dir)); // makes the folder
        ASSERT_TRUE(made.tryClaim());
    }
    QFile stale(lockPath(dir));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray::number(goneProcess()) + "\nstrovane\n" + QSysInfo::machineHostName().toUtf8() +
                "\n");
    stale.close();

    InstanceLock next(lockPath(dir));
    EXPECT_TRUE(next.tryClaim());
}

} // namespace
} // namespace strovane
