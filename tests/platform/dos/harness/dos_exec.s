# int 21h AX=4B00h LOAD AND EXECUTE PROGRAM.
# int32 DosExecute(const char* program, const ExecParameters* parameters):
# 0 when the program ran (its exit code then comes from int 21h AH=4Dh), or
# minus the DOS error code. DOS 2 loses every register but CS:IP across the
# call, so the stack and segments are kept in the code segment.
        .code16
        .text

        .globl  DosExecute
DosExecute:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    20(%esp), %edx
        movl    24(%esp), %ebx
        pushw   %ds
        pushw   %es
        movw    %ss, %cs:savedStackSegment
        movl    %esp, %cs:savedStackPointer
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs:savedStackSegment, %ss
        movl    %cs:savedStackPointer, %esp
        sti
        popw    %es
        popw    %ds
        cld
        jc      1f
        xorl    %eax, %eax
        jmp     2f
1:      movzwl  %ax, %eax
        negl    %eax
2:      popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

savedStackSegment:
        .word   0
savedStackPointer:
        .long   0

        .section .note.GNU-stack, "", @progbits
