; One direction literal makes several pins outputs at once (RB0, RB1 and RB3), and whole-port
; literals drive them together.
        processor 16f84
        #include <p16f84.inc>
        errorlevel -224
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF

count   equ     0x0C

        org     0
        clrf    PORTB
        movlw   b'11110100'     ; RB0, RB1 and RB3 outputs
        tris    PORTB
loop:   bsf     PORTB, 3
        call    delay
        movlw   b'00000011'     ; RB0 and RB1 high, RB3 low
        movwf   PORTB
        call    delay
        movlw   b'00001001'     ; RB0 and RB3 high
        movwf   PORTB
        call    delay
        bcf     PORTB, 3
        call    delay
        goto    loop

delay:  movlw   0x20
        movwf   count
wait:   decfsz  count, f
        goto    wait
        return
        end
