# The record and the page file hold a sticker the moment it sticks: the program is killed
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
