# The assertion box at start; OK goes on: sticker 5 counts as used, the count stays 224.
settle
screenshot box.png
key enter
settle
key enter
settle
screenshot playing.png
# A used sticker cannot be peeled.
click 45 464
settle
key q
settle
key enter
settle
