// Saving a file so that it is never left torn or half made: the one policy
// that every platform's file primitives serve.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The most a save writes, and so keeps of the old content to put back.
constexpr size_t kMostSavedBytes = 256;

// Gives the file of that name exactly these size bytes (at most
// kMostSavedBytes). True when they are its whole content and reached the
// medium.
//
// An existing file is rewritten in place: the old bytes about to be
// overwritten are read and kept (what cannot be read is not overwritten),
// the new bytes written over them, a longer file cut after them, and flushed. That
// needs no new directory entry and, for a file at least as long as the new
// content, no new space. When a write, the cut or the flush fails, the kept
// bytes are written back and a file that grew is cut to its old length.
// Marks a new file would not have are taken off a file rewritten whole.
//
// Only a name without an entry is created, shown under its name (where the
// system can keep it unnamed until then) once it is written whole and
// flushed; a new file that could not be made whole is removed. A read-only
// file, a directory or anything else that may not be rewritten is left as it
// is.
//
// When the save failed, *reason says why, in lower case with no full stop:
// the system's reason for the first call that failed, or the policy's own.
bool SaveFile(const char* name, const uint8_t* bytes, size_t size, const char** reason);

// Creates the file of that name with these bytes, as SaveFile creates one,
// only when no entry of that name exists: a hidden file, a FIFO, anything
// that stands there is left alone. True when the new file was made whole.
bool CreateFile(const char* name, const uint8_t* bytes, size_t size);
