# A restart shows the stuck sticker and its used button, and peeling shows no help.
key space
settle
click 245 41
settle
screenshot restarted.png
click 45 464
settle
move 700 600
settle
click 700 600 right
settle
key q
settle
key enter
settle
