// Writes the 156 bytes of the hosted core's DefaultConfig to standard output,
// for comparison with the file SETUP.COM creates.
#include <stdio.h>

#include "setup/config_record.h"

int main() {
  ConfigRecord record;
  DefaultConfig(&record);
  return fwrite(record.bytes, 1, kConfigRecordSize, stdout) == kConfigRecordSize ? 0 : 1;
}
