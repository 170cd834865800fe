/* Loaded with LD_PRELOAD, makes reads of one file as slow as a file on a
 * network mount that has stopped answering: each read of the file named by
 * STROVANE_SLOW_FILE (its full path) waits a second and then yields one zero
 * byte, so the program never gets far, and a signal breaks the wait as it
 * breaks a read that blocks (EINTR). The first such read creates the file
 * named by STROVANE_SLOW_MARK, so a test knows the program is waiting. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int isSlow(int fd) {
    const char* slow = getenv("STROVANE_SLOW_FILE");
    if (slow == NULL || *slow == '\0')
        return 0;
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0)
        return 0;
    target[n] = '\0';
    return strcmp(target, slow) == 0;
}

static void markWaiting(void) {
    const char* mark = getenv("STROVANE_SLOW_MARK");
    if (mark == NULL || *mark == '\0')
        return;
    const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
}

static ssize_t slowRead(void* buffer, size_t count) {
    markWaiting();
    if (poll(NULL, 0, 1000) < 0)
        return -1; /* errno is EINTR */
    if (count == 0)
        return 0;
    memset(buffer, 0, 1);
    return 1;
}

ssize_t read(int fd, void* buffer, size_t count) {
    static ssize_t (*realRead)(int, void*, size_t);
    if (realRead == NULL)
        realRead = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    return isSlow(fd) ? slowRead(buffer, count) : realRead(fd, buffer, count);
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size) {
    (void)size;
    return read(fd, buffer, count);
}
