# Vector 08h (IRQ0, the timer) of TICKLOG.COM. Around the BIOS handler, which
# counts the tick, calls int 1Ch and acknowledges the interrupt at the PIC,
# it runs BeforeTimerTick and AfterTimerTick on a stack of its own with our
# DS. Both run with interrupts off: the handler is entered through an
# interrupt gate, and the BIOS returns to us with the flags pushed here.
# An entry while a run is under way (something enabled interrupts inside
# it) goes straight on to the BIOS.
        .code16
        .text

        .globl  TimerHook
TimerHook:
        cmpb    $0, %cs:running
        je      1f
        ljmp    *%cs:PreviousTimerVector
1:      movb    $1, %cs:running
        movw    $BeforeTimerTick, %cs:work
        call    run_work
        pushfw
        lcall   *%cs:PreviousTimerVector
        movw    $AfterTimerTick, %cs:work
        call    run_work
        movb    $0, %cs:running
        iretw

# Calls the C++ function at %cs:work with every register and segment of the
# interrupted flow kept.
run_work:
        pushw   %ds
        pushw   %es
        pushal
        movw    %ss, %cs:interruptedStackSegment
        movl    %esp, %cs:interruptedStackPointer
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss                # no interrupt before the next instruction
        movl    $hookStackTop, %esp
        cld
        movzwl  %cs:work, %eax
        calll   *%eax
        movw    %cs:interruptedStackSegment, %ss
        movl    %cs:interruptedStackPointer, %esp
        popal
        popw    %es
        popw    %ds
        ret

        .globl  PreviousTimerVector
PreviousTimerVector:
        .word   0, 0
running:
        .byte   0
work:
        .word   0
interruptedStackSegment:
        .word   0
interruptedStackPointer:
        .long   0

        .bss
        .balign 16
        .space  2048
hookStackTop:

        .section .note.GNU-stack, "", @progbits
