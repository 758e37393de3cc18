# A missing data file: one message box, then the program ends without taking the display.
settle
screenshot box.png
key enter
settle
