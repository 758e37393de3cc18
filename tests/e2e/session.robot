# A whole session: start, a sheet, peel and stick, a miss, a right click, the other page and back,
# a sticker on page 12, clear all answered No and then Yes (both pages emptied), quit.
click 512 563
settle
# Sheet 2; its second sticker (index 29) into the hand and onto its place on page 0.
click 245 41
settle
click 45 204
settle
move ${X29} ${Y29}
settle
screenshot in-hand.png
click ${X29} ${Y29}
settle
screenshot stuck.png
# Sticker 33 (button 6) dropped far from its place: it goes back.
click 45 464
settle
move 700 600
settle
click 700 600
settle
screenshot missed.png
# Sticker 35 (button 8) taken back with the right button.
click 45 594
settle
move 300 500
settle
click 300 500 right
settle
screenshot right.png
# The other page and back.
key pagedown
settle
screenshot page12.png
# Sticker 41 (button 14) has its place on page 12.
click 305 724
settle
move ${X41} ${Y41}
settle
click ${X41} ${Y41}
settle
screenshot page12-stuck.png
key pageup
settle
screenshot page11.png
# Clear all: No keeps everything, Yes clears.
key c
settle
key escape
settle
screenshot kept.png
key c
settle
key enter
settle
screenshot cleared.png
key q
settle
key enter
settle
