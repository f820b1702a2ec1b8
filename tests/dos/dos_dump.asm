; DOSDUMP.COM: a resident test helper for the DOS player under DOSBox with
; no display. It plays the keys of KEYS.BIN (int 16h words: scan code high,
; character low; FFFFh is Ctrl-Break) through int 16h: once the program has
; polled the keyboard WAIT_POLLS times with no key, it is waiting, and the
; helper writes the screen to Dnnn.BIN and offers the next key. At the
; program's exit (int 21h, 4Ch) it writes the screen once more.
;
; Dnnn.BIN: a 16-byte header (event 0 wait / 1 exit, exit code, BIOS mode,
; chain-4 flag, VESA mode, bytes a row, rows, planes, banks of 64 KB, the
; BIOS cursor column, row, end and start line), the 17 attribute registers,
; the 768 DAC bytes, then video memory:
; B800h (32 KB) for the text and CGA modes (B000h for mode 7), A000h
; (64 KB) for mode 13h, the four planes of 64 KB for the other VGA modes,
; and for VESA each plane bank by bank.
	cpu 386
	org 100h

WAIT_POLLS equ 3
MAX_KEYS equ 256

start:
	jmp install

old16:	dd 0
old21:	dd 0
keyCount:	dw 0
keyNext:	dw 0
polls:	dw 0
offered:	db 0
handle:	dw 0
dumpNumber:	dw 0
fileName:	db 'D000.BIN', 0
header:
hEvent:	db 0
hCode:	db 0
hMode:	db 0
hChain:	db 0
hVesa:	dw 0
hRowBytes:	dw 0
hRows:	dw 0
hPlanes:	db 0
hBanks:	db 0
hCursor:	dw 0
hCursorShape:	dw 0
attributes:	times 17 db 0
dac:	times 768 db 0
modeInfo:	times 256 db 0
bankStep:	dw 1
vga:	db 0
keys:	times MAX_KEYS dw 0

int16:
	cmp ah, 0
	je .read
	cmp ah, 10h
	je .read
	cmp ah, 1
	je .peek
	cmp ah, 11h
	je .peek
.chain:
	jmp far [cs:old16]
.peek:
	push ax
	mov ax, [cs:keyNext]
	cmp ax, [cs:keyCount]
	pop ax
	jae .chain
	cmp byte [cs:offered], 1
	je .offer
	inc word [cs:polls]
	cmp word [cs:polls], WAIT_POLLS
	jb .chain
	call waitDump
.offer:
	call currentKey
	push bp
	mov bp, sp
	and word [bp + 6], 0FFBFh ; ZF clear: a key waits
	pop bp
	iret
.read:
	push ax
	mov ax, [cs:keyNext]
	cmp ax, [cs:keyCount]
	pop ax
	jae .chain
	cmp byte [cs:offered], 1
	je .take
	call waitDump
.take:
	call currentKey
	inc word [cs:keyNext]
	mov byte [cs:offered], 0
	mov word [cs:polls], 0
	cmp ax, 0FFFFh
	jne .done
	int 1Bh ; Ctrl-Break, as the keyboard's handler raises it
	xor ax, ax
.done:
	iret

currentKey:
	push bx
	mov bx, [cs:keyNext]
	shl bx, 1
	mov ax, [cs:keys + bx]
	pop bx
	ret

waitDump:
	mov byte [cs:hEvent], 0
	mov byte [cs:hCode], 0
	call dump
	mov byte [cs:offered], 1
	ret

int21:
	cmp ah, 4Ch
	jne .chain
	mov byte [cs:hEvent], 1
	mov [cs:hCode], al
	call dump
.chain:
	jmp far [cs:old21]

; Writes the screen to the next Dnnn.BIN; keeps every register.
dump:
	pushf
	pusha
	push ds
	push es
	push cs
	pop ds
	push cs
	pop es
	; the file's name from the dump's number
	mov ax, [dumpNumber]
	inc word [dumpNumber]
	mov bl, 10
	div bl
	add ah, '0'
	mov [fileName + 3], ah
	xor ah, ah
	div bl
	add ah, '0'
	mov [fileName + 2], ah
	add al, '0'
	mov [fileName + 1], al
	mov ah, 3Ch
	xor cx, cx
	mov dx, fileName
	int 21h
	jc .out
	mov [handle], ax

	push ds
	mov ax, 40h
	mov ds, ax
	mov al, [49h]
	mov bx, [50h]
	mov cx, [60h]
	pop ds
	mov [hMode], al
	mov [hCursor], bx
	mov [hCursorShape], cx
	mov dx, 3C4h
	in al, dx
	mov bl, al
	mov al, 4
	out dx, al
	inc dx
	in al, dx
	shr al, 3
	and al, 1
	and al, [vga] ; an EGA has no chain 4, nor readable registers
	mov [hChain], al
	dec dx
	mov al, bl
	out dx, al
	mov ax, 1009h
	mov dx, attributes
	int 10h
	mov dx, 3C7h
	xor al, al
	out dx, al
	mov dx, 3C9h
	mov di, dac
	mov cx, 768
.dac:
	in al, dx
	stosb
	loop .dac

	mov word [hVesa], 0
	mov ax, 4F03h
	int 10h
	cmp ax, 004Fh
	jne .notVesa
	and bx, 3FFFh
	cmp bx, 100h
	jb .notVesa
	mov [hVesa], bx
	mov cx, bx
	mov ax, 4F01h
	mov di, modeInfo
	int 10h
	mov ax, [modeInfo + 10h]
	mov [hRowBytes], ax
	mov bx, [modeInfo + 14h]
	mov [hRows], bx
	mul bx
	add ax, 0FFFFh
	adc dx, 0
	mov [hBanks], dl
	mov byte [hPlanes], 1
	cmp byte [modeInfo + 1Bh], 3
	jne .step
	mov byte [hPlanes], 4
.step:
	mov ax, 64
	xor dx, dx
	mov bx, [modeInfo + 4]
	or bx, bx
	jz .header
	div bx
	mov [bankStep], ax
	jmp .header
.notVesa:
	mov byte [hBanks], 1
	mov byte [hPlanes], 1
	cmp byte [hMode], 7
	jbe .header
	cmp byte [hChain], 1
	je .header
	mov byte [hPlanes], 4

.header:
	mov ah, 40h
	mov bx, [handle]
	mov cx, 16 + 17 + 768
	mov dx, header
	int 21h

	cmp byte [hMode], 7
	ja .graphics
	cmp word [hVesa], 0
	jne .graphics
	mov ax, 0B800h
	cmp byte [hMode], 7
	jne .colourText
	mov ax, 0B000h ; a monochrome adapter's text
.colourText:
	call writeHalf
	jmp .close
.graphics:
	; the graphics controller's read mode 0 and read map, kept to restore;
	; an EGA's registers cannot be read, and its player keeps them at 0
	mov dx, 3CEh
	xor ax, ax
	cmp byte [vga], 1
	jne .noIndex
	in al, dx
.noIndex:
	push ax
	mov al, 5
	out dx, al
	inc dx
	xor ax, ax
	cmp byte [vga], 1
	jne .noMode
	in al, dx
.noMode:
	push ax
	and al, 0F7h
	out dx, al
	dec dx
	mov al, 4
	out dx, al
	inc dx
	xor ax, ax
	cmp byte [vga], 1
	jne .noMap
	in al, dx
.noMap:
	push ax
	; the VESA bank, kept likewise
	mov ax, 4F05h
	mov bx, 100h
	int 10h
	push dx
	xor si, si ; plane
.plane:
	mov dx, 3CEh
	mov al, 4
	out dx, al
	inc dx
	mov ax, si
	out dx, al
	xor di, di ; bank
.bank:
	cmp word [hVesa], 0
	je .noBank
	mov ax, [bankStep]
	mul di
	mov dx, ax
	mov ax, 4F05h
	xor bx, bx
	int 10h
.noBank:
	mov ax, 0A000h
	call writeHalf
	mov ax, 0A800h
	call writeHalf
	inc di
	mov al, [hBanks]
	xor ah, ah
	cmp di, ax
	jb .bank
	inc si
	mov al, [hPlanes]
	xor ah, ah
	cmp si, ax
	jb .plane
	pop dx
	cmp word [hVesa], 0
	je .restoreGc
	mov ax, 4F05h
	xor bx, bx
	int 10h
.restoreGc:
	mov dx, 3CEh
	mov al, 4
	out dx, al
	inc dx
	pop ax
	out dx, al
	dec dx
	mov al, 5
	out dx, al
	inc dx
	pop ax
	out dx, al
	dec dx
	pop ax
	out dx, al
.close:
	mov ah, 3Eh
	mov bx, [handle]
	int 21h
.out:
	pop es
	pop ds
	popa
	popf
	ret

; 32 KB from segment AX to the dump file.
writeHalf:
	push ds
	mov bx, [cs:handle]
	mov ds, ax
	mov ah, 40h
	mov cx, 8000h
	xor dx, dx
	int 21h
	pop ds
	ret

residentEnd:

install:
	mov ax, 1A00h
	int 10h
	cmp al, 1Ah
	jne .keys
	mov byte [vga], 1
.keys:
	mov ax, 3D00h
	mov dx, keysName
	int 21h
	jc .hook
	mov bx, ax
	mov ah, 3Fh
	mov cx, MAX_KEYS * 2
	mov dx, keys
	int 21h
	jc .closeKeys
	shr ax, 1
	mov [keyCount], ax
.closeKeys:
	mov ah, 3Eh
	int 21h
.hook:
	mov ax, 3516h
	int 21h
	mov [old16], bx
	mov [old16 + 2], es
	mov ax, 3521h
	int 21h
	mov [old21], bx
	mov [old21 + 2], es
	mov ax, 2516h
	mov dx, int16
	int 21h
	mov ax, 2521h
	mov dx, int21
	int 21h
	mov ax, 3100h
	mov dx, (residentEnd - start + 100h + 15) / 16
	int 21h

keysName:	db 'KEYS.BIN', 0
