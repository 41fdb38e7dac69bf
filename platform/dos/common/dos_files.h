// DOS file services, int 21h, on names in the current directory. Every call
// reports failure (carry set) as a false or negative result and leaves the
// DOS error code in dosError, as C leaves errno.
#pragma once

#include <stdint.h>

using DosHandle = int16_t;

// The error code (AX) of the last call that failed.
inline uint16_t dosError;

// Notes the error code of a call when it failed; the failure.
inline bool DosFailed(bool failed, uint16_t code) {
  if (failed) dosError = code;
  return failed;
}

// File attribute bits as int 21h AH=43h and AH=4Eh use them.
constexpr uint16_t kDosReadOnly = 0x01;
constexpr uint16_t kDosHidden = 0x02;
constexpr uint16_t kDosSystem = 0x04;
constexpr uint16_t kDosDirectory = 0x10;

// DOS error codes.
constexpr uint16_t kDosFileNotFound = 2;    // no entry of that name
constexpr uint16_t kDosFailOnInt24 = 0x53;  // the critical error handler answered "fail"

// Origins of int 21h AH=42h, in AL.
constexpr uint8_t kDosFromStart = 0;
constexpr uint8_t kDosFromEnd = 2;

// int 21h AH=1Ah SET DISK TRANSFER AREA: where find first writes its 43-byte
// result.
inline void DosSetTransferArea(void* area) {
  uint16_t function = 0x1A00;
  asm volatile("int $0x21" : "+a"(function) : "d"(area) : "memory", "cc");
}

// int 21h AH=4Eh FIND FIRST MATCHING FILE with attributes CX; attribute 0
// finds ordinary files only (read-only and archive ones too). The result goes
// to the disk transfer area.
inline bool DosFindFirst(const char* name, uint16_t attributes) {
  uint16_t result = 0x4E00;
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "=@ccc"(failed) : "c"(attributes), "d"(name) : "memory");
  return !DosFailed(failed, result);
}

// int 21h AH=43h AL=00h GET FILE ATTRIBUTES: the attributes, or -1.
inline int32_t DosGetAttributes(const char* name) {
  uint16_t result = 0x4300;
  uint16_t found;
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "=c"(found), "=@ccc"(failed) : "d"(name) : "memory");
  return DosFailed(failed, result) ? -1 : int32_t{found};
}

// int 21h AX=4301h SET FILE ATTRIBUTES to CX.
inline bool DosSetAttributes(const char* name, uint16_t attributes) {
  uint16_t result = 0x4301;
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "=@ccc"(failed) : "c"(attributes), "d"(name) : "memory");
  return !DosFailed(failed, result);
}

// int 21h AH=3Dh OPEN EXISTING FILE; access in AL (2 read/write). A handle,
// or -1.
inline DosHandle DosOpen(const char* name, uint8_t access) {
  uint16_t result = static_cast<uint16_t>(0x3D00 | access);
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "=@ccc"(failed) : "d"(name) : "memory");
  return DosFailed(failed, result) ? DosHandle{-1} : static_cast<DosHandle>(result);
}

// int 21h AH=3Ch CREATE OR TRUNCATE FILE with attributes CX. A handle, or -1.
inline DosHandle DosCreate(const char* name, uint16_t attributes) {
  uint16_t result = 0x3C00;
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "=@ccc"(failed) : "c"(attributes), "d"(name) : "memory");
  return DosFailed(failed, result) ? DosHandle{-1} : static_cast<DosHandle>(result);
}

// Functions of DosTransfer, in AH.
constexpr uint8_t kDosReadFromFile = 0x3F;
constexpr uint8_t kDosWriteToFile = 0x40;

// int 21h AH=3Fh READ FROM FILE or AH=40h WRITE TO FILE at the current
// position: the count moved (fewer at the end, or on a full disk), or -1.
// A write of 0 bytes cuts the file at the current position.
inline int32_t DosTransfer(uint8_t function, DosHandle handle, const void* buffer, uint16_t size) {
  uint16_t result = static_cast<uint16_t>(function << 8);
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "=@ccc"(failed) : "b"(handle), "c"(size), "d"(buffer) : "memory");
  return DosFailed(failed, result) ? -1 : int32_t{result};
}

inline int32_t DosRead(DosHandle handle, void* buffer, uint16_t size) {
  return DosTransfer(kDosReadFromFile, handle, buffer, size);
}

inline int32_t DosWrite(DosHandle handle, const void* data, uint16_t size) {
  return DosTransfer(kDosWriteToFile, handle, data, size);
}

// int 21h AH=3Eh CLOSE FILE.
inline bool DosClose(DosHandle handle) {
  uint16_t result = 0x3E00;
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "=@ccc"(failed) : "b"(handle) : "memory");
  return !DosFailed(failed, result);
}

// int 21h AH=41h DELETE FILE.
inline bool DosDelete(const char* name) {
  uint16_t result = 0x4100;
  bool failed;
  asm volatile("int $0x21" : "+a"(result), "=@ccc"(failed) : "d"(name) : "memory");
  return !DosFailed(failed, result);
}

// int 21h AH=42h SET CURRENT FILE POSITION to offset from origin (AL). The
// new position from the start, or -1.
inline int32_t DosSeek(DosHandle handle, uint8_t origin, uint32_t offset) {
  uint16_t ax = static_cast<uint16_t>(0x4200 | origin);
  uint16_t dx = static_cast<uint16_t>(offset);  // CX:DX in, DX:AX out
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "+d"(dx), "=@ccc"(failed)
               : "b"(handle), "c"(static_cast<uint16_t>(offset >> 16))
               : "memory");
  return DosFailed(failed, ax) ? -1 : static_cast<int32_t>(uint32_t{dx} << 16 | ax);
}
