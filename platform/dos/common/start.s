# Entry of every DOS program of the project, .COM and .EXE alike. DOS enters
# a .COM at CS:0100h with CS=DS=ES=SS; an .EXE whose linker script puts the
# entry at offset 0 of its near segment, with DS=ES at the program segment
# prefix. The compiled code is 32-bit code run in real mode (g++ -m16) over
# one near segment: CS=DS=ES=SS, the stack addressed through ESP, so the upper
# half of ESP must be 0, and its rep movs/stos use ES, so ES stays equal to DS.
#
# Before any of that, two checks in plain 8086 code, each refusing with one
# line through DOS and an exit code: the processor must be a 386 or later
# (exit code 3), and the memory block DOS gave the program must hold the
# near segment up to the top of the stack (exit code 4). The line names the
# program by DosProgramName, a "$"-terminated string each program may define.
        .code16
        .arch   i8086
        .section .text.start, "ax"
        .globl _start
_start:
        # FLAGS bits 12-15 cannot be cleared on an 8086, 8088 or 80186.
        pushf
        popw    %bx
        movw    %bx, %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      processorTooOld
        # Bits 12-14 (IOPL, NT) cannot be set in real mode on a 286.
        movw    %bx, %ax
        orw     $0x7000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        pushw   %bx
        popf
        testw   $0x7000, %ax
        jz      processorTooOld

        # Offset 2 of the program segment prefix (DS at entry, for .COM and
        # .EXE alike): the segment just past the program's memory block.
        movw    %cs, %ax
        addw    $__memory_paragraphs, %ax
        jc      memoryTooSmall
        cmpw    2, %ax
        ja      memoryTooSmall
        jmp     checked

processorTooOld:
        movw    %cs, %ax
        movw    %ax, %ds
        call    printProgramName
        movw    $needs386, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C03, %ax
        int     $0x21

        # The line gives the memory wanted from the program segment prefix
        # to the top of the stack, in KB rounded up.
memoryTooSmall:
        movw    %ds, %bx
        movw    %cs, %ax
        movw    %ax, %ds
        addw    $__memory_paragraphs, %ax
        subw    %bx, %ax
        addw    $63, %ax
        movb    $6, %cl
        shrw    %cl, %ax
        pushw   %ax
        call    printProgramName
        movw    $needs, %dx
        movb    $0x09, %ah
        int     $0x21
        popw    %ax
        call    printDecimal
        movw    $kilobytesFree, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C04, %ax
        int     $0x21

# int 21h AH=09h DISPLAY STRING of DosProgramName.
printProgramName:
        movw    $DosProgramName, %dx
        movb    $0x09, %ah
        int     $0x21
        ret

# AX in decimal through int 21h AH=02h, one digit at a time.
printDecimal:
        movw    $10, %bx
        xorw    %cx, %cx
1:      xorw    %dx, %dx
        divw    %bx
        pushw   %dx
        incw    %cx
        testw   %ax, %ax
        jnz     1b
2:      popw    %dx
        addb    $'0', %dl
        movb    $0x02, %ah
        int     $0x21
        loop    2b
        ret

needs386:
        .ascii  " requires an 80386 or later processor.\r\n$"
needs:
        .ascii  " needs $"
kilobytesFree:
        .ascii  " KB of free memory.\r\n$"

        .weak   DosProgramName
DosProgramName:
        .ascii  "This program$"

        .arch   i386
checked:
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
