/* The Genesis test game from address 0: the vectors, the header at 0x100, then the code. */
SECTIONS
{
  . = 0;
  .text : { *(.text) }
  /DISCARD/ : { *(*) }
}
