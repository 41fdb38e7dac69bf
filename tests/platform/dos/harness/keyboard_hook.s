# int 16h hook of the harness: GET KEYSTROKE (AH=00h/10h) and CHECK FOR
# KEYSTROKE (AH=01h/11h) are served by ServeKeyboard from the key script;
# every other function goes on to the previous handler. The caller keeps
# every register but AX, and for the checks the Z flag says whether a key
# waits (set: none). A call made while one is being served (DOS or the BIOS
# reading the keyboard during the harness's own file writes) goes on to the
# previous handler too, since the hook has one stack only.
        .code16
        .text

        .globl  KeyboardHook
KeyboardHook:
        cmpb    $0x00, %ah
        je      1f
        cmpb    $0x10, %ah
        je      1f
        cmpb    $0x01, %ah
        je      1f
        cmpb    $0x11, %ah
        je      1f
0:      ljmp    *%cs:PreviousKeyboardVector

        # Frame on the caller's stack, from SP up: 32 bytes of pushal (EAX
        # at 28), ES at 32, DS at 34, then IP, CS and FLAGS (at 40).
1:      cmpb    $0, %cs:serving
        jne     0b
        movb    $1, %cs:serving
        pushw   %ds
        pushw   %es
        pushal
        movw    %ss, %cs:callerStackSegment
        movl    %esp, %cs:callerStackPointer
        movw    %cs, %bx
        movw    %bx, %ds
        movw    %bx, %es
        movw    %bx, %ss
        movl    $hookStackTop, %esp
        sti
        cld
        movzwl  %ax, %eax
        pushl   %eax
        calll   ServeKeyboard
        addl    $4, %esp
        cli
        movw    %cs:callerStackSegment, %ss
        movl    %cs:callerStackPointer, %esp
        movw    %sp, %bp
        movw    %ax, 28(%bp)
        testl   $0x10000, %eax
        jz      2f
        orw     $0x0040, 40(%bp)
        jmp     3f
2:      andw    $0xFFBF, 40(%bp)
3:      movb    $0, %cs:serving
        popal
        popw    %es
        popw    %ds
        iretw

        .globl  PreviousKeyboardVector
PreviousKeyboardVector:
        .word   0, 0
serving:
        .byte   0
callerStackSegment:
        .word   0
callerStackPointer:
        .long   0

        .bss
        .balign 16
        .space  2048
hookStackTop:

        .section .note.GNU-stack, "", @progbits
