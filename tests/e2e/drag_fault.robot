# A sticker in hand while the screen around it changes: losing and regaining activation (which
# ends the page's capture), another sheet, then print, which saves and reads the page back. Every
# path that frees or replaces the page's stickers ends the drag first, so the mouse moving
# afterwards touches nothing freed, and the sticker in hand is saved on no page.
key enter
settle
click 245 41
settle
click 45 204
settle
move 600 400
settle
deactivate
settle
activate
settle
click 310 41
settle
key p
settle
key enter
settle
# The box that says where the page was saved.
key enter
settle
move 500 300
settle
move 520 320
settle
screenshot after.png
key q
settle
key enter
settle
