/* NGLIST.COM: one segment holding, from offset 0x100 where DOS loads the
   file, the code, the constant and initialised data, then the zero-filled
   data (not in the file), then the stack.  The segment's 64 KiB must hold
   them all. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

STACK_SIZE = 4096;

/* Only for the ELF file: code apart from data, so that no part is both
   written and run. */
PHDRS
{
    code PT_LOAD FLAGS(5);
    data PT_LOAD FLAGS(6);
}

SECTIONS
{
    __psp = 0;
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    } :code
    .rodata : { *(.rodata .rodata.*) } :code
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    } :data
    .data : { *(.data .data.*) } :data
    __file_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    } :data
    . = ALIGN(16);
    . += STACK_SIZE;
    __stack_top = .;

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.llvm_addrsig) }
}

ASSERT(__stack_top <= 0xFFF0, "NGLIST.COM: code, data, buffers and stack do not fit in one 64 KiB segment")
