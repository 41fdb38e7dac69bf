/* A .COM program: one 64 KB segment, the image loaded at offset 0100h after
   the program segment prefix. The image, .bss and the stack must all fit below
   offset 10000h, that is in 65,280 bytes. DOS_STACK_SIZE may be set with
   --defsym; the stack lies right above .bss. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

DOS_STACK_SIZE = DEFINED(DOS_STACK_SIZE) ? DOS_STACK_SIZE : 0x2000;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
  }
  __image_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  . = ALIGN(16);
  __stack_bottom = .;
  . += DOS_STACK_SIZE;
  __stack_top = .;
  /* What the start stub checks the memory block against: from the program
     segment prefix (CS) to the top of the stack. */
  __memory_paragraphs = (__stack_top + 15) / 16;

  /DISCARD/ : {
    *(.fini_array*) *(.dtors*) *(.eh_frame*) *(.comment) *(.note*)
    *(.gnu.hash) *(.dynsym) *(.dynstr) *(.interp)
  }
}

ASSERT(__image_end - 0x100 <= 65280, "the .COM image is larger than 65,280 bytes")
/* ESP addresses the stack and must stay below 10000h with its upper half 0. */
ASSERT(__stack_top <= 0xFFF0, "image, .bss and stack do not fit in 65,280 bytes")
ASSERT(__stack_top - __stack_bottom >= 0x400, "less than 1 KB of stack")
