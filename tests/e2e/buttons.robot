# Every button with the mouse: hover looks, the page buttons, About, clear all, the sheets, quit.
click 512 563
settle
# Hovering a sticker button shows its hover look; leaving it, the normal look.
move 45 139
settle
screenshot hover.png
move 45 300
move 300 300
settle
screenshot left.png
# A sticker button held shows pressed; dragged off it, normal; released off it, nothing is peeled.
move 45 139
press
settle
screenshot sticker-held.png
move 45 300
settle
screenshot sticker-off.png
release
settle
# A sheet button held shows pressed; dragged off it, normal again; released off it, no click.
move 310 41
press
settle
screenshot sheet-held.png
move 310 200
settle
screenshot sheet-off.png
release
settle
# Clear all with nothing stuck asks nothing.
click 512 28
settle
# Next and previous page.
click 641 724
settle
screenshot next.png
click 382 724
settle
# About, closed with its OK button.
click 983 45
settle
screenshot about.png
click 510 525
settle
# A sticker of sheet 5 has no place in this book: it never sticks.
click 649 41
settle
click 45 139
settle
move ${X29} ${Y29}
settle
click ${X29} ${Y29}
settle
# Back to sheet 2 and stick 29, then clear all: No with the NO button, Yes with the YES button.
click 245 41
settle
click 45 204
settle
move ${X29} ${Y29}
settle
click ${X29} ${Y29}
settle
click 512 28
settle
screenshot question.png
click 592 517
settle
click 512 28
settle
click 434 517
settle
# The ending screen ignores Escape and closes with its button.
click 77 45
settle
key escape
settle
screenshot ending.png
click 512 722
settle
