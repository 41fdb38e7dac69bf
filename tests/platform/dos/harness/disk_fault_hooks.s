# int 21h hooks of the harness that make the disk fail the program under
# test. Calls of the harness itself always go on to DOS.
#
# WriteProtectHook, drive C: write-protected: a call of the program under
# test that would write to the disk (create 3Ch and 5Bh, open
# 3Dh and extended open 6Ch for writing, write 40h to a file handle, delete
# 41h, rename 56h) meets a write-protect fault: the hook calls the program's
# int 24h vector as DOS does, records the answer, and fails the call (carry
# set, AX=53h "fail on int 24h", as DOS 3.0 and later do after the answer
# "fail"). Every other call goes on to DOS.
#
# DiskFullHook, the disk full: a write (40h) of the program to a file handle
# writes nothing and succeeds (carry clear, AX=0), which is how DOS tells
# that no free cluster was left. Every other call goes on to DOS.
        .code16
        .text

# Goes on to DOS (pass) when the int 21h comes from the harness's own code.
.macro PASS_CALLS_OF_THE_HARNESS
        # Frame from BP: BP, then IP, CS and FLAGS of the int 21h.
        pushw   %bp
        movw    %sp, %bp
        pushw   %ax
        movw    %cs, %ax
        cmpw    %ax, 4(%bp)
        popw    %ax
        popw    %bp
        je      pass
.endm

# Handles 0 to 4 are the standard devices, not files on the drive.
FIRST_FILE_HANDLE = 5
# AH for int 24h: bit 0 write, bits 1-2 the area (2 directory, 3 data), bits
# 3-5 fail, retry and ignore allowed; bit 7 clear: a disk error.
DIRECTORY_WRITE = 0x3D
DATA_WRITE = 0x3F
DRIVE_C = 2
WRITE_PROTECT_ERROR = 0
FAIL_ON_INT_24 = 0x53

        .globl  DiskFullHook
DiskFullHook:
        PASS_CALLS_OF_THE_HARNESS
        cmpb    $0x40, %ah
        jne     pass
        cmpw    $FIRST_FILE_HANDLE, %bx
        jb      pass
        jcxz    pass                            # a write of none cuts: left to DOS
        xorw    %ax, %ax
        # Carry clear in the FLAGS the iret takes back: BP, IP, CS, FLAGS.
        pushw   %bp
        movw    %sp, %bp
        andw    $0xFFFE, 6(%bp)
        popw    %bp
        iretw

        .globl  WriteProtectHook
WriteProtectHook:
        PASS_CALLS_OF_THE_HARNESS
        cmpb    $0x3C, %ah
        je      directory
        cmpb    $0x5B, %ah
        je      directory
        cmpb    $0x41, %ah
        je      directory
        cmpb    $0x56, %ah
        je      directory
        cmpb    $0x3D, %ah
        jne     1f
        testb   $3, %al
        jnz     directory
        jmp     pass
1:      cmpb    $0x6C, %ah
        jne     2f
        testb   $3, %bl
        jnz     directory
        testb   $0xF0, %dl
        jnz     directory
        jmp     pass
2:      cmpb    $0x40, %ah
        jne     pass
        cmpw    $FIRST_FILE_HANDLE, %bx
        jae     data
pass:   ljmp    *%cs:PreviousDosVector

directory:
        movb    $DIRECTORY_WRITE, %cs:faultType
        jmp     fault
data:   movb    $DATA_WRITE, %cs:faultType

        # The caller's registers as DOS leaves them on the caller's stack for
        # the handler: AX on top, then BX CX DX SI DI BP DS ES, then the
        # return of the int 21h.
fault:  pushw   %es
        pushw   %ds
        pushw   %bp
        pushw   %di
        pushw   %si
        pushw   %dx
        pushw   %cx
        pushw   %bx
        pushw   %ax
        # The vector as it is now, read from the vector table like DOS.
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    0x24*4, %ax
        movw    %ax, %cs:CriticalErrorHandler
        movw    0x24*4+2, %ax
        movw    %ax, %cs:CriticalErrorHandler+2
        movw    %sp, %bp
        movw    14(%bp), %ds                    # the caller's DS again
        movb    %cs:faultType, %ah
        movb    $DRIVE_C, %al
        movw    $WRITE_PROTECT_ERROR, %di
        movw    $fakeDevice, %si
        movw    %cs, %bp
        # What the handler must keep.
        movw    %bx, %cs:keptBx
        movw    %cx, %cs:keptCx
        movw    %dx, %cs:keptDx
        movw    %sp, %cs:keptSp
        pushfw
        cli
        lcallw  *%cs:CriticalErrorHandler
        cli
        movb    %al, %cs:CriticalErrorAnswer
        incw    %cs:CriticalErrors
        cmpb    $3, %al
        jne     3f
        incw    %cs:CriticalErrorFails
3:      cmpw    %bx, %cs:keptBx
        jne     4f
        cmpw    %cx, %cs:keptCx
        jne     4f
        cmpw    %dx, %cs:keptDx
        jne     4f
        cmpw    %sp, %cs:keptSp
        jne     4f
        movw    %sp, %bp
        movw    %ds, %ax
        cmpw    %ax, 14(%bp)
        jne     4f
        movw    %es, %ax
        cmpw    %ax, 16(%bp)
        je      5f
4:      movb    $1, %cs:CriticalErrorRegistersChanged
        movw    %cs:keptSp, %sp
5:      popw    %ax
        popw    %bx
        popw    %cx
        popw    %dx
        popw    %si
        popw    %di
        popw    %bp
        popw    %ds
        popw    %es
        # Carry set in the FLAGS the iret takes back: BP, IP, CS, FLAGS.
        pushw   %bp
        movw    %sp, %bp
        orw     $1, 6(%bp)
        popw    %bp
        movw    $FAIL_ON_INT_24, %ax
        iretw

        .globl  PreviousDosVector, CriticalErrorHandler, CriticalErrorAnswer
        .globl  CriticalErrors, CriticalErrorFails, CriticalErrorRegistersChanged
PreviousDosVector:
        .word   0, 0
CriticalErrorHandler:
        .word   0, 0
CriticalErrors:
        .word   0
CriticalErrorFails:
        .word   0
CriticalErrorAnswer:
        .byte   0
CriticalErrorRegistersChanged:
        .byte   0
faultType:
        .byte   0
keptBx: .word   0
keptCx: .word   0
keptDx: .word   0
keptSp: .word   0

# A block device header: next driver (none), attributes (bit 15 clear: block
# device), strategy and interrupt entries, one unit, then the name field.
fakeDevice:
        .word   0xFFFF, 0xFFFF
        .word   0x0000
        .word   0, 0
        .byte   1
        .ascii  "\0\0\0\0\0\0\0"

        .section .note.GNU-stack, "", @progbits
