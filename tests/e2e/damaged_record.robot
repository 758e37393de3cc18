# A damaged stickers-used record is rebuilt from the pages: their stickers stay, and stay used.
key enter
settle
click 245 41
settle
screenshot rebuilt.png
key q
settle
key enter
settle
