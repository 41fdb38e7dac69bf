# Entry of NOTICE.EXE. DOS enters with CS:IP and SS:SP from the header, both
# in the near segment, and DS=ES at the PSP. Compiled code expects CS=DS=ES=SS
# and ESP with its upper half 0.
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cli
        movw    %ax, %ss
        movl    $__stack_top, %esp
        sti
        cld
        # DOS leaves memory as the previous program left it.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    $__init_array_start, %si
1:      cmpw    $__init_array_end, %si
        jae     2f
        calll   *(%si)
        addw    $4, %si
        jmp     1b
        # int 21h AH=4Ch: end the program, exit code in AL.
2:      calll   main
        movb    $0x4C, %ah
        int     $0x21

        .section .note.GNU-stack, "", @progbits
