; A keypad scan: rows RB0-RB2 driven low one at a time by whole-port literals, columns RB4-RB6
; read with BTFSS under port B's pull-ups, and a key LED on RB3. RB7 is free.
        processor 16f84
        #include <p16f84.inc>
        errorlevel -224
        errorlevel -302
        __config _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF

count   equ     0x0C
key     equ     0x0D

        org     0
        bcf     PORTB, 3
        bsf     STATUS, RP0
        bcf     OPTION_REG, NOT_RBPU ; pull-ups on the columns
        movlw   b'11110000'     ; RB0-RB3 outputs
        movwf   TRISB
        bcf     STATUS, RP0
scan:   clrf    key
        movlw   b'11111110'     ; row 0 low
        movwf   PORTB
        call    columns
        movlw   b'11111101'     ; row 1 low
        movwf   PORTB
        call    columns
        movlw   b'11111011'     ; row 2 low
        movwf   PORTB
        call    columns
        bcf     PORTB, 3        ; LED off: no key
        movf    key, f
        btfss   STATUS, Z
        bsf     PORTB, 3        ; LED on: a key
        call    delay
        goto    scan

columns: btfss  PORTB, 4
        incf    key, f
        btfss   PORTB, 5
        incf    key, f
        btfss   PORTB, 6
        incf    key, f
        return

delay:  movlw   0x20
        movwf   count
wait:   decfsz  count, f
        goto    wait
        return
        end
