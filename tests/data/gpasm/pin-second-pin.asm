; A blinking RB3 beside a 1-wire style line on RB1, driven low by making it an output and
; released by making it an input again, through its own bit instructions and masks.
        processor 16f84
        #include <p16f84.inc>
        errorlevel -224
        errorlevel -302
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF

count   equ     0x0C

        org     0
        bcf     PORTB, 1        ; the bus line's latch stays low
        movlw   b'11110111'     ; RB3 an output, the bus released
        tris    PORTB
loop:   bsf     STATUS, RP0
        bcf     TRISB, 1        ; pull the bus low
        bcf     STATUS, RP0
        bsf     PORTB, 3        ; the last pin instruction of the first record: RB3 is found
        call    delay
        bsf     STATUS, RP0
        bsf     TRISB, 1        ; release it
        bcf     STATUS, RP0
        bcf     PORTB, 3
        call    delay
        movlw   b'11110101'     ; RB1 and RB3 outputs: a reset pulse
        tris    PORTB
        btfss   PORTB, 1
        bsf     PORTB, 3
        call    delay
        movlw   b'11110111'     ; the bus released again
        tris    PORTB
        goto    loop

delay:  movlw   0x20
        movwf   count
wait:   decfsz  count, f
        goto    wait
        return
        end
