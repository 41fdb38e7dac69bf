// The file operations of setup on TUNEYARD.CFG. None writes to the console or
// asks anything: a failed load gives a record of zero bytes, whose format
// marks then fail FormatIsCurrent, and tells whether the file could be opened;
// a failed save tells why, for the command loop to show.
#pragma once

#include "setup/config_record.h"

constexpr const char* kConfigFileName = "TUNEYARD.CFG";

// True when the current directory holds an ordinary file of that name.
bool ConfigFileExists(const char* name);

// Fills the record with the file's first 156 bytes, or with 156 zero bytes
// when the file cannot be opened for reading and writing or is shorter.
// False only when it could not be opened so.
bool LoadConfig(ConfigRecord* record);

// The first run's file: the record's 156 bytes, only when nothing of that
// name exists (CreateFile).
void CreateConfig(const ConfigRecord& record);

// Gives the file exactly the record's 156 bytes through SaveFile: the old
// file stays whole unless the new content was written completely. The record
// is not changed. False when the save failed; *reason then says why.
bool SaveConfig(const ConfigRecord& record, const char** reason);
