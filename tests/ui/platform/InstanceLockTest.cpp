// The single-instance claim: held while its holder lives, taken over when
// the holder is gone.

#include "platform/InstanceLock.h"
#include "support/TempDir.h"

#include <QFile>
#include <QSysInfo>
#include <csignal>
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

// A real second process: refused while the holder runs, let in once the holder
// is killed without any chance to clean up.
TEST(InstanceLockTest, AnotherProcessIsRefusedUntilTheHolderIsKilled) {
    test::TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::alarm(60); // never outlive a test that went wrong
        InstanceLock lock(lockPath(dir));
        const char claimed = lock.tryClaim() ? 'y' : 'n';
        if (::write(ready[1], &claimed, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char claimed = 0;
    ASSERT_EQ(::read(ready[0], &claimed, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(claimed, 'y');
    {
        InstanceLock second(lockPath(dir));
        EXPECT_FALSE(second.tryClaim());
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(QFile::exists(lockPath(dir))) << "the killed holder left its lock behind";
    InstanceLock next(lockPath(dir));
    EXPECT_TRUE(next.tryClaim());
}

} // namespace
} // namespace strovane
