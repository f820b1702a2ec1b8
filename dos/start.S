// The DOS player's entry: the small model's segments set up, .bss zeroed,
// then dosMain. Also the Ctrl-Break handler that int 1Bh and int 23h point to.
	.code16
	.section .text.start, "ax"
	.globl _start
_start:
	// DOS enters with DS = ES = the PSP and SS:SP from the header; data, bss
	// and stack share one segment, the one SS names.
	mov %es, %bx
	cli
	mov %ss, %ax
	mov %ax, %ds
	mov %ax, %es
	movzwl %sp, %esp
	sti
	cld
	mov %ax, %cs:dataSegment
	// DOS does not clear the memory behind the file's image.
	movl $__bss_start, %edi
	movl $__bss_end, %ecx
	subl %edi, %ecx
	xorb %al, %al
	rep stosb
	movzwl %bx, %eax
	calll dosMain
	movw $0x4cff, %ax
	int $0x21

	.globl dosBreakHandler
dosBreakHandler:
	// Ctrl-Break (int 1Bh) or DOS's Ctrl-C (int 23h): noted for the console,
	// which acts on it at its next key read or output.
	push %ds
	push %ax
	mov %cs:dataSegment, %ax
	mov %ax, %ds
	movb $1, dosBreakFlag
	pop %ax
	pop %ds
	iret

dataSegment:
	.word 0

	.section .bss
	.globl dosBreakFlag
dosBreakFlag:
	.byte 0

	# No executable stack asked of the linker.
	.section .note.GNU-stack, "", @progbits
