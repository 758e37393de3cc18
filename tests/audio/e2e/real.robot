# The program's own music for a few seconds.
click 512 563
settle
wait 5000
key q
settle
key enter
settle
