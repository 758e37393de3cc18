# First start in an empty folder: the opening screen, Enter, the playing screen, quit.
settle
screenshot opening.png
key enter
settle
screenshot playing.png
# Enter and Space do nothing once play has begun.
key enter
key space
settle
key q
settle
key enter
settle
