; The direction mask loaded in bank 0 and written to TRISB after a bank select (one, then two),
; as most programs for the chip set it.
        processor 16f84
        #include <p16f84.inc>
        errorlevel -224
        errorlevel -302
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF

count   equ     0x0C

        org     0
        bcf     PORTB, 3
        movlw   b'11110111'     ; RB3 the only output
        bsf     STATUS, RP0
        movwf   TRISB
        bcf     STATUS, RP0
loop:   bsf     PORTB, 3
        call    delay
        bcf     PORTB, 3
        call    delay
        movlw   b'11111111'     ; every pin an input for a while
        bsf     STATUS, RP0
        movwf   TRISB
        bcf     STATUS, RP0
        call    delay
        movlw   b'11110111'     ; over two bank selects
        bcf     STATUS, RP1
        bsf     STATUS, RP0
        movwf   TRISB
        bcf     STATUS, RP0
        goto    loop

delay:  movlw   0x20
        movwf   count
wait:   decfsz  count, f
        goto    wait
        return
        end
