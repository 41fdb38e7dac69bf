# The one place the programs call int 10h, the BIOS video service, from the
# macros of bios_video.h. A BIOS may destroy any general register: some return
# a mode flag in AL from AH=00h, and the original PC BIOS destroys BP in the
# scroll of AH=06h and of AH=0Eh. So each entry saves whole (upper halves too)
# every register the compiled code does not take back from the call. Both are
# entered by a 16-bit near call (callw) and return with retw.
        .code16

# AX, BX, CX and DX in, and what the BIOS left in them out. ESI, EDI and EBP
# (the frame pointer of the compiled code) are kept.
        .section .text.CallVideoBios, "ax"
        .globl  CallVideoBios
CallVideoBios:
        pushl   %ebp
        pushl   %esi
        pushl   %edi
        int     $0x10
        popl    %edi
        popl    %esi
        popl    %ebp
        retw

# For a function that returns nothing: every register is kept.
        .section .text.CallVideoBiosKeepingRegisters, "ax"
        .globl  CallVideoBiosKeepingRegisters
CallVideoBiosKeepingRegisters:
        pushal
        int     $0x10
        popal
        retw

        .section .note.GNU-stack, "", @progbits
