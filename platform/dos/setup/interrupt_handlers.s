# Ctrl-Break, Ctrl-C and critical error handlers of setup. None touches a
# register but AL, the answer, or memory but the critical error code, which
# it addresses through CS (a .COM program has one segment), so none needs the
# program's segments set or a stack of its own.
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

# int 24h, called by DOS on a device fault (write-protected or empty drive,
# a drive not ready) in place of its "Abort, Retry, Fail?" question. AL=3
# answers "fail": the int 21h call that met the fault returns with carry set
# and AX=53h (DOS 3.0 and later), and the program treats it like any failed
# call. The fault's own code, in the low byte of DI, is kept in
# CriticalErrorCode to tell the user why.
        .globl  FailCriticalError
FailCriticalError:
        pushw   %di
        andw    $0xFF, %di
        movw    %di, %cs:CriticalErrorCode
        popw    %di
        movb    $3, %al
        iretw

        .data
        .globl  CriticalErrorCode
CriticalErrorCode:
        .word   0

        .section .note.GNU-stack, "", @progbits
