/* The DOS player's MZ .EXE, small model: a 32-byte header, the code in one
   segment from offset 0, then on the next paragraph the data segment
   (rodata, data), which bss and the stack share up to 64 KB. The header's
   SS names that segment; the start-up code sets DS = ES = SS. The Package
   begins at the file's own length, written into the program by this script
   behind the marker that the authoring tool looks for. Written as an ELF
   file, which objcopy copies out flat (dos/CMakeLists.txt): ld collects
   the unused sections only in an ELF file. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

DATA_SEGMENT_SIZE = 0x10000;
STACK_TOP = 0xFFF0;

SECTIONS
{
	.header 0 : AT(0)
	{
		SHORT(0x5A4D)                          /* "MZ" */
		SHORT(__file_size % 512)               /* bytes in the last page */
		SHORT((__file_size + 511) / 512)       /* pages of 512 bytes */
		SHORT(0)                               /* relocations */
		SHORT(2)                               /* header paragraphs */
		SHORT(__extra_paragraphs)              /* memory beyond the image */
		SHORT(__extra_paragraphs)              /* and no more */
		SHORT(__data_paragraph)                /* SS, relative to the image */
		SHORT(STACK_TOP)                       /* SP */
		SHORT(0)                               /* checksum */
		SHORT(_start)                          /* IP */
		SHORT(0)                               /* CS, relative to the image */
		SHORT(0x1C)                            /* relocation table */
		SHORT(0)                               /* overlay */
		LONG(0)
	}

	.text 0 : AT(32)
	{
		*(.text.start)
		*(.text .text.*)
	}
	__data_paragraph = (SIZEOF(.text) + 15) / 16;

	.data 0 : AT(32 + __data_paragraph * 16)
	{
		*(.rodata .rodata.*)
		*(.data .data.*)
		/* The Package's offset, for the tool: the marker, then the file's
		   length as 32 bits, little-endian. */
		packageOffsetSlot = .;
		BYTE(0x50) BYTE(0x4C) BYTE(0x41) BYTE(0x43) BYTE(0x41) BYTE(0x52) BYTE(0x44) BYTE(0x2D)
		BYTE(0x4F) BYTE(0x46) BYTE(0x46) BYTE(0x53) BYTE(0x45) BYTE(0x54) BYTE(0x2D) BYTE(0x31)
		LONG(__file_size)
	}
	__file_size = 32 + __data_paragraph * 16 + SIZEOF(.data);

	.bss (NOLOAD) :
	{
		__bss_start = .;
		*(.bss .bss.*)
		*(COMMON)
		__bss_end = .;
	}
	__extra_paragraphs = (DATA_SEGMENT_SIZE - SIZEOF(.data) + 15) / 16;

	/* Nothing runs constructors of static objects here: there must be none. */
	.init_array (NOLOAD) : { *(.init_array* .ctors*) }

	/DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}
ASSERT(SIZEOF(.init_array) == 0, "the DOS player has static constructors, which nothing runs")
ASSERT(__bss_end < STACK_TOP - 0xC800, "the DOS player's data leave too little stack")
ASSERT(SIZEOF(.text) < 0x10000, "the DOS player's code is larger than one segment")
