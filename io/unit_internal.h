// Internals shared by the text layer's own files (not for other code).
#pragma once

#include <sys/types.h>

#include <string>

namespace io::internal {

// Write out every complete record of every unit with plain write(2) calls;
// safe inside a signal handler.
void flush_all_signal_safe();

// Flush and close every unit at a way out of the program. Returns an error
// report text when a write fails, else an empty string. Never throws.
std::string close_all_at_exit();

// A device, a named pipe or a socket (type: its st_mode) opened for writing
// straight through; a pipe's open waits for its reader. -1 with errno set.
int open_through(const char* path, mode_t type);

}  // namespace io::internal
