// The harness's report: a text file of "name value" lines that the tests
// read back.
#pragma once

#include <stdint.h>

// Starts an empty report; false if the file cannot be created.
bool StartReport(const char* name);
void ReportNumber(const char* key, uint32_t value);
void ReportWord(const char* key, const char* value);
void EndReport();
