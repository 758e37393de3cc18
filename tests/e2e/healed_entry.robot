# The record follows the pages at start, without a box: 5 and 6 can be peeled, 29 is used.
key enter
settle
screenshot playing.png
click 45 434
settle
click 500 300 right
settle
key q
settle
key enter
settle
