/* The modem lines of a test rig's serial port, shared between its far end and the
 * preload library in Wine's process: one small file per pseudo-terminal,
 * mapped by both. The far end owns the file (creates it when it opens its
 * pty, sets CTS, DSR, DCD and RING, marks an adapter pulled); the preload
 * answers Wine's modem calls from it and records every change of DTR and RTS
 * with its time. Plain C: the preload is a C library for Wine's 32-bit
 * process, the far ends are native C++ programs, and every field is 32 bits
 * wide so both see one layout. */
#ifndef VYR_MODEM_LINES_LAYOUT_H
#define VYR_MODEM_LINES_LAYOUT_H

#include <stdint.h>

#define VYR_MODEM_LINES_MAGIC 0x4d4c5956u /* set while a far end owns the line */
#define VYR_MODEM_LINES_HISTORY 1024u     /* station line changes kept, oldest overwritten */

/* The folder of the files: VYR_MODEM_LINES_DIR, or this followed by the user id. */
#define VYR_MODEM_LINES_DIR_VARIABLE "VYR_MODEM_LINES_DIR"
#define VYR_MODEM_LINES_DEFAULT_DIR "/tmp/vyr-modem-lines-"

/* One change of the station's lines: the lines after it (TIOCM_DTR |
 * TIOCM_RTS) and when (CLOCK_MONOTONIC). `sequence` is the change's number
 * plus one, written last, so a reader never takes a half-written record. */
struct vyr_modem_change {
  uint32_t sequence;
  uint32_t lines;
  uint32_t seconds;
  uint32_t nanoseconds;
};

struct vyr_modem_lines {
  uint32_t magic;
  uint32_t pulled;         /* 1: every modem call fails, as on a removed adapter */
  uint32_t far_lines;      /* TIOCM_CTS | TIOCM_DSR | TIOCM_CAR | TIOCM_RNG, set by the far end */
  uint32_t station_lines;  /* TIOCM_DTR | TIOCM_RTS, as the station last set them */
  uint32_t far_changes[4]; /* changes of CTS, DSR, RING and DCD so far (TIOCGICOUNT) */
  uint32_t change_count;   /* station line changes recorded so far */
  uint32_t reserved[7];
  struct vyr_modem_change changes[VYR_MODEM_LINES_HISTORY];
};

#endif
