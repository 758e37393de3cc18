# The demonstration program driven through a button, a dialog and a message box.
settle
expect-pixel 500 500 204080
expect-pixel 150 120 00C000
click 600 400
settle
expect-pixel 600 400 FF0000
expect-pixel 606 400 204080
# Press the button, slide off (it pops up), slide back (pushed again), release: the dialog opens.
move 150 120
press
settle
expect-pixel 150 120 FFFF00
move 500 500
settle
expect-pixel 150 120 00C000
move 150 120
settle
expect-pixel 150 120 FFFF00
release
settle
expect-pixel 512 384 FFFFFF
expect-pixel 512 520 FF8000
key enter
settle
expect-pixel 512 384 204080
expect-pixel 150 120 00C000
key m
settle
key escape
settle
expect-pixel 5 5 FF00FF
key m
settle
key enter
settle
expect-pixel 5 5 00FF00
deactivate
activate
settle
key q
settle
