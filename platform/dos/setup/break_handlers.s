# Ctrl-Break and Ctrl-C handlers of setup. Neither touches a register or
# memory, so neither needs the program's segments or a stack of its own.
        .code16
        .text

# int 1Bh, called by the BIOS keyboard handler on Ctrl-Break. Returning at
# once keeps DOS from noting the break; the BIOS has already put the
# keystroke 0000h into the buffer.
        .globl  IgnoreBreakKey
IgnoreBreakKey:
        iretw

# int 23h, called by DOS when it sees Ctrl-C or Ctrl-Break during its own
# I/O. Returning with iret tells DOS to go on instead of ending the program.
        .globl  IgnoreControlC
IgnoreControlC:
        iretw

        .section .note.GNU-stack, "", @progbits
