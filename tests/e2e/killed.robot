# The stickers-used record is written the moment a sticker sticks: the program is killed
# right after (the script ends without quitting).
key enter
settle
click 245 41
settle
click 45 204
settle
move ${X29} ${Y29}
settle
click ${X29} ${Y29}
settle
