# Entry of every DOS program of the project, .COM and .EXE alike. DOS enters
# a .COM at CS:0100h with CS=DS=ES=SS; an .EXE whose linker script puts the
# entry at offset 0 of its near segment, with DS=ES at the program segment
# prefix. The compiled code is 32-bit code run in real mode (g++ -m16) over
# one near segment: CS=DS=ES=SS, the stack addressed through ESP, so the upper
# half of ESP must be 0, and its rep movs/stos use ES, so ES stays equal to DS.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cli
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $__stack_top, %esp
        sti
        cld

        # DOS does not clear the memory a program is loaded into.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        # Static constructors, in link order.
        movw    $__init_array_start, %si
1:      cmpw    $__init_array_end, %si
        jae     2f
        movl    (%si), %eax
        calll   *%eax
        addw    $4, %si
        jmp     1b

2:      calll   main
        # int 21h AH=4Ch: terminate with the return code in AL.
        movb    $0x4C, %ah
        int     $0x21

        .section .note.GNU-stack, "", @progbits
