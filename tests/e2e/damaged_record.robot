# A damaged stickers-used record: the book starts afresh, the pages are emptied.
key enter
settle
click 245 41
settle
screenshot afresh.png
key q
settle
key enter
settle
