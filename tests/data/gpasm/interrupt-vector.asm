; A small interrupt-driven program: reset and interrupt vectors with a gap between them.
        processor 16c84
        errorlevel -302
        #include <p16c84.inc>
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF
        __idlocs 0x1234

count   equ     0x0C

        org     0
        goto    start
        org     4               ; interrupt vector
        bcf     INTCON, T0IF
        incf    count, f
        retfie
start:  bsf     STATUS, RP0
        movlw   0x07
        movwf   OPTION_REG
        bcf     STATUS, RP0
        movlw   (1 << GIE) | (1 << T0IE)
        movwf   INTCON
loop:   movf    count, w
        call    table
        goto    loop

        org     0x100           ; a lookup table in the next page
table:  andlw   0x03
        addwf   PCL, f
        retlw   0x01
        retlw   0x02
        retlw   0x04
        retlw   0x08

        org     0x2100
        de      0x55, 0xAA
        end
