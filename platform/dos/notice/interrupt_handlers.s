# Interrupt handlers of notice. Entered with any DS, ES and stack; CS is ours,
# and our data lie in the same segment.
        .code16

# Vector 1Ch. Saves every register and segment, switches to our DS and to a
# stack of its own, runs RunTickWork unless a run is already under way, and
# returns from the interrupt without chaining to the previous handler.
        .section .text.TickInterrupt, "ax"
        .globl  TickInterrupt
TickInterrupt:
        pushal
        push    %ds
        push    %es
        push    %fs
        push    %gs
        cmpb    $0, %cs:tick_running
        jne     1f
        movb    $1, %cs:tick_running
        movw    %ss, %cs:interrupted_ss
        movl    %esp, %cs:interrupted_esp
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss                # no interrupt before the next instruction
        movl    $tick_stack_top, %esp
        cld
        calll   RunTickWork
        movw    %cs:interrupted_ss, %ss
        movl    %cs:interrupted_esp, %esp
        movb    $0, %cs:tick_running
1:      pop     %gs
        pop     %fs
        pop     %es
        pop     %ds
        popal
        iretw

# Vectors 1Bh and 23h while the break keys are ignored.
        .section .text.IgnoreInterrupt, "ax"
        .globl  IgnoreInterrupt
IgnoreInterrupt:
        iretw

        .section .bss.TickInterrupt, "aw", @nobits
tick_running:    .byte 0
        .balign 4
interrupted_esp: .long 0
interrupted_ss:  .word 0
        .balign 16
tick_stack:      .space 1024
tick_stack_top:

        .section .note.GNU-stack, "", @progbits
