; Port B's direction set from bank 1 with MOVWF, as most programs for the chip do.
        processor 16c84
        #include <p16c84.inc>
        errorlevel -302
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF

delay1  equ     0x0C
delay2  equ     0x0D

        org     0
        goto    start
        org     4               ; interrupt vector
        retfie
start:  bsf     STATUS, RP0
        movlw   0xF7            ; RB3 an output
        movwf   TRISB
        bcf     STATUS, RP0
loop:   bsf     PORTB, 3
        call    delay
        bcf     PORTB, 3
        call    delay
        goto    loop

delay:  movlw   0xFF
        movwf   delay1
outer:  movwf   delay2
inner:  decfsz  delay2, f
        goto    inner
        decfsz  delay1, f
        goto    outer
        return
        end
