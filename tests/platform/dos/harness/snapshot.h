// Screen snapshots appended to a file: each is the 4000 bytes of the 80x25
// text frame at B800h followed by the cursor row and column (0-based), 4002
// bytes in all.
#pragma once

#include <stdint.h>

constexpr uint16_t kSnapshotScreenBytes = 4000;

// Empties the file; false if it cannot be created.
bool StartSnapshots(const char* name);
void AppendSnapshot();
uint16_t SnapshotsTaken();
