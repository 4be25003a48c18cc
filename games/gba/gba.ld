/* Linker layout of the GBA test game: everything in the cartridge's address space. */
ENTRY(_start)
SECTIONS
{
    . = 0x08000000;
    .text : { *(.text) }
    /DISCARD/ : { *(.ARM.attributes) }
}
