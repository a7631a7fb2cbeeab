; Port B written from a table: the values come back from RETLW, so no instruction shows which
; pin they drive, and a move cannot follow them.
        processor 16f84
        #include <p16f84.inc>
        errorlevel -224
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF

count   equ     0x0C
step    equ     0x0D

        org     0
        goto    start
table:  addwf   PCL, f
        retlw   b'00001000'     ; RB3 high
        retlw   b'00000000'
        retlw   b'00001000'
        retlw   b'00000000'
start:  bcf     PORTB, 3
        movlw   b'11110111'
        tris    PORTB
        clrf    step
loop:   movf    step, w
        call    table
        movwf   PORTB           ; written from the table
        call    delay
        incf    step, f
        movlw   0x03
        andwf   step, f
        goto    loop

delay:  movlw   0x20
        movwf   count
wait:   decfsz  count, f
        goto    wait
        return
        end
