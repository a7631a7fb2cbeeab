; RB3 toggled by XORWF PORTB with a literal, and set and cleared by IORWF and ANDWF.
        processor 16f84
        #include <p16f84.inc>
        errorlevel -224
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF

count   equ     0x0C

        org     0
        bcf     PORTB, 3
        movlw   b'11110111'
        tris    PORTB
loop:   movlw   b'00001000'
        xorwf   PORTB, f        ; toggle RB3
        call    delay
        movlw   b'00001000'
        xorwf   PORTB, f
        call    delay
        movlw   b'00001000'
        iorwf   PORTB, f        ; RB3 high
        call    delay
        movlw   b'11110111'
        andwf   PORTB, f        ; RB3 low
        call    delay
        goto    loop

delay:  movlw   0x20
        movwf   count
wait:   decfsz  count, f
        goto    wait
        return
        end
