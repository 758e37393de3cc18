# With a sticker in hand the keys do nothing: no quit, print, clear-all or About, no page change.
click 512 563
settle
click 245 41
settle
click 45 464
settle
move 700 600
settle
key q
key p
key c
key i
key pagedown
key up
key enter
settle
screenshot in-hand.png
# Put back, the keys work again.
click 700 600 right
settle
key i
settle
key enter
settle
key q
settle
key enter
settle
