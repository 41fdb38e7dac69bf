/* NOTICE.EXE: an MZ executable written by the linker itself.
 *
 * File:   [MZ header, 32 bytes][picture segment, 64,000 bytes][near segment]
 * Memory: the picture segment, then the near segment at CS=DS=ES=SS, which
 *         holds code, data, .bss and the stack within 64 KiB.
 *
 * Addresses: the near segment starts at 0. The picture lies just below it,
 * so a pointer to the picture is its displacement from DS:0 (negative, in
 * two's complement): the only code that uses it reaches it through a segment
 * register (CopyPictureToFrame). The header needs no relocations: CS and SS
 * are given in paragraphs from the start of the image. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

HEADER_SIZE = 32;
PICTURE_SEGMENT_SIZE = 64000;   /* paragraph aligned */
STACK_SIZE = 8192;
NEAR_SEGMENT_LIMIT = 0x10000;
WRAP = 0x100000000;

SECTIONS
{
  .header (WRAP - PICTURE_SEGMENT_SIZE - HEADER_SIZE) : AT(0)
  {
    SHORT(0x5A4D)                        /* "MZ" */
    SHORT(__file_size % 512)             /* bytes used in the last 512-byte page */
    SHORT((__file_size + 511) / 512)     /* 512-byte pages in the file */
    SHORT(0)                             /* relocation entries */
    SHORT(HEADER_SIZE / 16)              /* header size, paragraphs */
    SHORT(__extra_paragraphs)            /* memory needed past the image, paragraphs */
    SHORT(__extra_paragraphs)            /* and no more */
    SHORT(PICTURE_SEGMENT_SIZE / 16)     /* SS, paragraphs from the image start */
    SHORT(__stack_top)                   /* SP */
    SHORT(0)                             /* checksum, not checked */
    SHORT(_start)                        /* IP */
    SHORT(PICTURE_SEGMENT_SIZE / 16)     /* CS, paragraphs from the image start */
    SHORT(0x1C)                          /* offset of the (empty) relocation table */
    SHORT(0)                             /* overlay number */
    LONG(0)                              /* pads the header to HEADER_SIZE */
  }

  .picture (WRAP - PICTURE_SEGMENT_SIZE) : AT(HEADER_SIZE)
  {
    KEEP(*(.rodata.NoticePicture))
  }

  .text 0 : AT(HEADER_SIZE + PICTURE_SEGMENT_SIZE)
  {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata .rodata.*)
    DosProgramName = .;
    BYTE(0x4E) BYTE(0x4F) BYTE(0x54) BYTE(0x49) BYTE(0x43) BYTE(0x45) BYTE(0x24)  /* "NOTICE$" */
  }
  .data : { *(.data .data.*) }
  .init_array :
  {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  __near_file_end = .;

  .bss (NOLOAD) : ALIGN(16)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  .stack (NOLOAD) : ALIGN(16)
  {
    . += STACK_SIZE;
    __stack_top = .;
  }

  /* The start stub's checks: the memory block from CS to the top of the
     stack (DOS already refuses a block smaller than the header's minimum),
     and the name its refusal lines give. */
  __memory_paragraphs = (__stack_top + 15) / 16;

  __file_size = HEADER_SIZE + PICTURE_SEGMENT_SIZE + __near_file_end;
  /* One paragraph more for the image's own rounding. */
  __extra_paragraphs = (__stack_top - __near_file_end + 15) / 16 + 1;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.*) }
}

ASSERT(SIZEOF(.header) == HEADER_SIZE, "the MZ header is not 32 bytes")
ASSERT(SIZEOF(.picture) == PICTURE_SEGMENT_SIZE, "the picture does not fill its segment")
ASSERT(__stack_top <= NEAR_SEGMENT_LIMIT - 16, "code, data, .bss and stack overflow the 64 KiB near segment")
ASSERT(__stack_top >= 0x100, "no stack")
ASSERT(_start == 0, "the start stub is not first")
