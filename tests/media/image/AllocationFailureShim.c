/* Loaded with LD_PRELOAD, makes one chosen heap allocation fail, so a test
 * can see what each library and our side of it do when memory runs out; and
 * can take away unnamed files.
 *
 * The program finds strovaneFailAllocation() with dlsym: after
 * strovaneFailAllocation(n) the n-th call of malloc, calloc or realloc from
 * then on answers NULL (n = 0 disarms). strovaneAllocationFailed() tells
 * whether it has happened since the last arming.
 *
 * STROVANE_SPARED_LIBRARIES lists libraries (parts of their file names,
 * separated by ':') whose own allocations are never failed nor counted: those
 * that crash inside themselves when one fails, which no caller can prevent.
 *
 * With STROVANE_NO_UNNAMED_FILES set, opening with O_TMPFILE fails as on a
 * file system that cannot make unnamed files.
 *
 * With STROVANE_PAUSE_TEMPORARY_WRITE=PREFIX, the first write into a named
 * temporary of the writer (".strovane-*") stops half-way: the process writes
 * one byte into the FIFO PREFIX.ready, then waits for one from PREFIX.go, so
 * a test can act while a writer is alive in the middle of a picture.
 *
 * With STROVANE_NO_LOCKS set, taking a record lock fails with ENOLCK, as on a
 * file system without a lock manager. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void* (*realMalloc)(size_t);
static void* (*realCalloc)(size_t, size_t);
static void* (*realRealloc)(void*, size_t);
static void (*realFree)(void*);
static ssize_t (*realWrite)(int, const void*, size_t);
static int (*realFcntl)(int, int, ...);

static atomic_long countdown;
static atomic_int failed;

/* dlsym may itself ask for memory before the real functions are known. */
static _Alignas(16) char bootstrap[4096];
static size_t bootstrapUsed;
static int resolving;

static void resolve(void) {
    if (realFree != NULL || resolving)
        return;
    resolving = 1;
    realMalloc = (void* (*)(size_t))dlsym(RTLD_NEXT, "malloc");
    realCalloc = (void* (*)(size_t, size_t))dlsym(RTLD_NEXT, "calloc");
    realRealloc = (void* (*)(void*, size_t))dlsym(RTLD_NEXT, "realloc");
    realFree = (void (*)(void*))dlsym(RTLD_NEXT, "free");
    /* Here, before any allocation can be failed: dlsym allocates. */
    realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    realFcntl = (int (*)(int, int, ...))dlsym(RTLD_NEXT, "fcntl");
    resolving = 0;
}

static int fromBootstrap(const void* p) {
    return (const char*)p >= bootstrap && (const char*)p < bootstrap + sizeof bootstrap;
}

static int spared(const void* caller) {
    const char* list = getenv("STROVANE_SPARED_LIBRARIES");
    Dl_info info;
    if (list == NULL || *list == '\0' || dladdr(caller, &info) == 0 || info.dli_fname == NULL)
        return 0;
    while (*list != '\0') {
        const char* end = strchr(list, ':');
        const size_t length = end != NULL ? (size_t)(end - list) : strlen(list);
        for (const char* at = info.dli_fname; *at != '\0'; ++at)
            if (length > 0 && strncmp(at, list, length) == 0)
                return 1;
        list += length + (end != NULL ? 1 : 0);
    }
    return 0;
}

static int shouldFail(const void* caller) {
    if (atomic_load(&countdown) <= 0 || spared(caller))
        return 0;
    long left = atomic_load(&countdown);
    while (left > 0) {
        if (atomic_compare_exchange_weak(&countdown, &left, left - 1)) {
            if (left == 1) {
                atomic_store(&failed, 1);
                errno = ENOMEM;
                return 1;
            }
            return 0;
        }
    }
    return 0;
}

void strovaneFailAllocation(long n) {
    if (n > 0)
        atomic_store(&failed, 0);
    atomic_store(&countdown, n);
}

int strovaneAllocationFailed(void) {
    return atomic_load(&failed);
}

void* malloc(size_t size) {
    resolve();
    if (realMalloc == NULL) {
        size_t at = (bootstrapUsed + 15) & ~(size_t)15;
        if (at + size > sizeof bootstrap)
            return NULL;
        bootstrapUsed = at + size;
        return bootstrap + at;
    }
    return shouldFail(__builtin_return_address(0)) ? NULL : realMalloc(size);
}

void* calloc(size_t count, size_t size) {
    resolve();
    if (realCalloc == NULL) {
        if (size != 0 && count > sizeof bootstrap / size)
            return NULL;
        void* p = malloc(count * size);
        if (p != NULL)
            memset(p, 0, count * size);
        return p;
    }
    return shouldFail(__builtin_return_address(0)) ? NULL : realCalloc(count, size);
}

void* realloc(void* p, size_t size) {
    resolve();
    if (fromBootstrap(p) || realRealloc == NULL) {
        void* moved = malloc(size);
        if (moved != NULL && p != NULL)
            memcpy(moved, p, size); /* bootstrap blocks are small and never outlive it */
        return moved;
    }
    return shouldFail(__builtin_return_address(0)) ? NULL : realRealloc(p, size);
}

void free(void* p) {
    if (p == NULL || fromBootstrap(p))
        return;
    resolve();
    realFree(p);
}

static int (*realOpenat)(int, const char*, int, ...);

static int openUnnamedRefused(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE && getenv("STROVANE_NO_UNNAMED_FILES") != NULL;
}

int openat(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if (openUnnamedRefused(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (realOpenat == NULL)
        realOpenat = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
    return realOpenat(dirfd, path, flags, mode);
}

// The large-file name of the same call (glibc routes both to one entry).
int openat64(int dirfd, const char* path, int flags, ...) __attribute__((alias("openat")));

static atomic_int paused;

static int namesTemporary(int fd) {
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = '\0';
    const char* name = strrchr(target, '/');
    return name != NULL && strncmp(name + 1, ".strovane-", 10) == 0;
}

static void waitForGo(const char* prefix) {
    char path[4096];
    char byte = 'r';
    snprintf(path, sizeof path, "%s.ready", prefix);
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (realWrite(fd, &byte, 1) != 1)
            abort();
        close(fd);
    }
    snprintf(path, sizeof path, "%s.go", prefix);
    fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (read(fd, &byte, 1) != 1)
            abort();
        close(fd);
    }
}

ssize_t write(int fd, const void* data, size_t size) {
    if (realWrite == NULL)
        realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    const char* prefix = getenv("STROVANE_PAUSE_TEMPORARY_WRITE");
    if (prefix != NULL && atomic_load(&paused) == 0 && namesTemporary(fd) &&
        atomic_exchange(&paused, 1) == 0) {
        const size_t half = size / 2;
        const ssize_t done = realWrite(fd, data, half);
        if (done != (ssize_t)half)
            return done;
        waitForGo(prefix);
        return done; /* the writer goes on with the rest */
    }
    return realWrite(fd, data, size);
}

int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const int locking = command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK ||
                        command == F_OFD_SETLKW || command == F_GETLK || command == F_OFD_GETLK;
    if (locking && getenv("STROVANE_NO_LOCKS") != NULL) {
        errno = ENOLCK;
        return -1;
    }
    if (realFcntl == NULL)
        realFcntl = (int (*)(int, int, ...))dlsym(RTLD_NEXT, "fcntl");
    return realFcntl(fd, command, argument);
}

// The large-file name of the same call.
int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));
