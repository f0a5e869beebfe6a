/* Modem lines for the pseudo-terminals behind the test rig's COM ports, as a
 * library preloaded into Wine's processes (LD_PRELOAD). A pty has no modem
 * lines: it refuses TIOCMGET, so Wine's wait for a serial event ends at once
 * and EscapeCommFunction(SETDTR) fails. For a pty whose far end has published
 * a lines file (modem_lines_layout.h), this library answers the modem calls
 * from that file: DTR and RTS as the station last set them, CTS, DSR, DCD and
 * RING as the far end sets them, and it records every change of DTR and RTS
 * with its time. Every other call, and every other descriptor, goes to the
 * C library untouched. Debian's 32-bit Wine calls ioctl through
 * __ioctl_time64, so both names are wrapped. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include "modem_lines_layout.h"

typedef int (*ioctl_function)(int, unsigned long, ...);

/* Unix98 pseudo-terminal slaves have majors 136 to 143. */
enum { kFirstPtsMajor = 136, kLastPtsMajor = 143, kCacheSize = 64 };

struct mapped_lines {
  unsigned pts;
  dev_t device;
  ino_t inode;
  struct vyr_modem_lines *lines;
};

static struct mapped_lines cache[kCacheSize];
static pthread_mutex_t cache_lock = PTHREAD_MUTEX_INITIALIZER;

static void lines_path(unsigned pts, char *path, size_t size) {
  const char *dir = getenv(VYR_MODEM_LINES_DIR_VARIABLE);
  if (dir != NULL && dir[0] != '\0')
    snprintf(path, size, "%s/pts-%u", dir, pts);
  else
    snprintf(path, size, VYR_MODEM_LINES_DEFAULT_DIR "%u/pts-%u", (unsigned)getuid(), pts);
}

/* The mapped lines file of pty slave `pts`, or NULL when its far end has
 * published none. A far end may make a new file for a reused pty number; the
 * file's identity tells a stale mapping. */
static struct vyr_modem_lines *map_lines(unsigned pts) {
  char path[512];
  struct stat file;
  lines_path(pts, path, sizeof path);
  if (stat(path, &file) != 0 || file.st_size < (off_t)sizeof(struct vyr_modem_lines)) return NULL;

  struct mapped_lines *slot = &cache[pts % kCacheSize];
  struct vyr_modem_lines *found = NULL;
  pthread_mutex_lock(&cache_lock);
  if (slot->lines != NULL && slot->pts == pts && slot->device == file.st_dev &&
      slot->inode == file.st_ino) {
    found = slot->lines;
  } else {
    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      void *mapped =
          mmap(NULL, sizeof(struct vyr_modem_lines), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      close(fd);
      if (mapped != MAP_FAILED) {
        if (slot->lines != NULL) munmap(slot->lines, sizeof(struct vyr_modem_lines));
        slot->pts = pts;
        slot->device = file.st_dev;
        slot->inode = file.st_ino;
        slot->lines = found = mapped;
      }
    }
  }
  pthread_mutex_unlock(&cache_lock);
  if (found != NULL && __atomic_load_n(&found->magic, __ATOMIC_ACQUIRE) != VYR_MODEM_LINES_MAGIC)
    return NULL;
  return found;
}

/* The lines of `fd` when it is a pty slave with a published lines file. */
static struct vyr_modem_lines *lines_of(int fd) {
  struct stat device;
  if (fstat(fd, &device) != 0 || !S_ISCHR(device.st_mode)) return NULL;
  const unsigned major_number = major(device.st_rdev);
  if (major_number < kFirstPtsMajor || major_number > kLastPtsMajor) return NULL;
  return map_lines((major_number - kFirstPtsMajor) * 256u + minor(device.st_rdev));
}

static void record_change(struct vyr_modem_lines *lines, uint32_t now_set) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint32_t number = __atomic_fetch_add(&lines->change_count, 1, __ATOMIC_ACQ_REL);
  struct vyr_modem_change *change = &lines->changes[number % VYR_MODEM_LINES_HISTORY];
  __atomic_store_n(&change->sequence, 0, __ATOMIC_RELEASE);
  change->lines = now_set;
  change->seconds = (uint32_t)now.tv_sec;
  change->nanoseconds = (uint32_t)now.tv_nsec;
  __atomic_store_n(&change->sequence, number + 1, __ATOMIC_RELEASE);
}

/* Sets the station's lines to `wanted` (DTR and RTS only), recording a change. */
static void set_station_lines(struct vyr_modem_lines *lines, uint32_t wanted) {
  static pthread_mutex_t change_lock = PTHREAD_MUTEX_INITIALIZER;
  wanted &= TIOCM_DTR | TIOCM_RTS;
  pthread_mutex_lock(&change_lock);
  if (__atomic_exchange_n(&lines->station_lines, wanted, __ATOMIC_ACQ_REL) != wanted)
    record_change(lines, wanted);
  pthread_mutex_unlock(&change_lock);
}

static int answer_modem_call(struct vyr_modem_lines *lines, unsigned long request, void *argument) {
  if (__atomic_load_n(&lines->pulled, __ATOMIC_ACQUIRE)) {
    errno = EIO;
    return -1;
  }
  const uint32_t station = __atomic_load_n(&lines->station_lines, __ATOMIC_ACQUIRE);
  const uint32_t far = __atomic_load_n(&lines->far_lines, __ATOMIC_ACQUIRE);
  int *bits = argument;
  switch (request) {
    case TIOCMGET:
      *bits = (int)(station | far);
      return 0;
    case TIOCMSET:
      set_station_lines(lines, (uint32_t)*bits);
      return 0;
    case TIOCMBIS:
      set_station_lines(lines, station | (uint32_t)*bits);
      return 0;
    case TIOCMBIC:
      set_station_lines(lines, station & ~(uint32_t)*bits);
      return 0;
    default: { /* TIOCGICOUNT */
      struct serial_icounter_struct *counts = argument;
      memset(counts, 0, sizeof *counts);
      counts->cts = (int)__atomic_load_n(&lines->far_changes[0], __ATOMIC_ACQUIRE);
      counts->dsr = (int)__atomic_load_n(&lines->far_changes[1], __ATOMIC_ACQUIRE);
      counts->rng = (int)__atomic_load_n(&lines->far_changes[2], __ATOMIC_ACQUIRE);
      counts->dcd = (int)__atomic_load_n(&lines->far_changes[3], __ATOMIC_ACQUIRE);
      return 0;
    }
  }
}

/* The C library's own call of that name, looked up once. */
static ioctl_function real_call(const char *name, ioctl_function *found) {
  ioctl_function real = __atomic_load_n(found, __ATOMIC_ACQUIRE);
  if (real == NULL) {
    real = (ioctl_function)dlsym(RTLD_NEXT, name);
    __atomic_store_n(found, real, __ATOMIC_RELEASE);
  }
  return real;
}

static int modem_ioctl(const char *name, ioctl_function *found, int fd, unsigned long request,
                       void *argument) {
  switch (request) {
    case TIOCMGET:
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
    case TIOCGICOUNT: {
      struct vyr_modem_lines *lines = argument != NULL ? lines_of(fd) : NULL;
      if (lines != NULL) return answer_modem_call(lines, request, argument);
      break;
    }
    default:
      break;
  }
  ioctl_function real = real_call(name, found);
  if (real == NULL) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, request, argument);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void *argument = va_arg(arguments, void *);
  va_end(arguments);
  static ioctl_function found;
  return modem_ioctl("ioctl", &found, fd, request, argument);
}

#if defined(__i386__)
int __ioctl_time64(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void *argument = va_arg(arguments, void *);
  va_end(arguments);
  static ioctl_function found;
  return modem_ioctl("__ioctl_time64", &found, fd, request, argument);
}
#endif
