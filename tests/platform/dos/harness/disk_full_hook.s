# int 21h hook of the harness for a full disk: a write (40h) of the program
# under test to a file handle writes nothing and succeeds (carry clear,
# AX=0), which is how DOS tells that no free cluster was left. Every other
# call, and every call of the harness itself, goes on to DOS through the
# vector PreviousDosVector (write_protect_hook.s) keeps.
        .code16
        .text

# Handles 0 to 4 are the standard devices, not files on the drive.
FIRST_FILE_HANDLE = 5

        .globl  DiskFullHook
DiskFullHook:
        # Frame from BP: BP, then IP, CS and FLAGS of the int 21h.
        pushw   %bp
        movw    %sp, %bp
        pushw   %ax
        movw    %cs, %ax
        cmpw    %ax, 4(%bp)
        popw    %ax
        popw    %bp
        je      pass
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
pass:   ljmp    *%cs:PreviousDosVector

        .section .note.GNU-stack, "", @progbits
