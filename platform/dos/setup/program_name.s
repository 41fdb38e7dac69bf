# The name the start stub's refusal lines give ("$"-terminated for int 21h
# AH=09h).
        .section .rodata.program_name, "a"
        .globl  DosProgramName
DosProgramName:
        .ascii  "SETUP$"

        .section .note.GNU-stack, "", @progbits
