; Port B masks whose MOVLW is the last word of one 8-word record and whose TRIS PORTB or MOVWF
; PORTB is the first word of the next: gpasm writes 8 words a record in INHX8M and INHX16 alike.
        processor 16f84
        #include <p16f84.inc>
        errorlevel -224
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF

count   equ     0x0C

        org     0
        clrf    PORTB           ; 0000
        bcf     PORTB, 3        ; 0001
        nop
        nop
        nop
        nop
        nop
        movlw   b'11110111'     ; 0007: RB3 the only output
        tris    PORTB           ; 0008: in the next record
loop:   bsf     PORTB, 3
        call    delay
        bcf     PORTB, 3
        call    delay
        nop
        nop
        movlw   b'00001000'     ; 000F: RB3 high
        movwf   PORTB           ; 0010: in the next record
        call    delay
        goto    loop

delay:  movlw   0x20
        movwf   count
wait:   decfsz  count, f
        goto    wait
        return
        end
