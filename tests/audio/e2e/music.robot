# The music: two passes of the song, a sheet and a sticker for two sound effects, a second of
# deactivation, then the song again from its start.
click 512 563
settle
wait 1200
click 245 41
settle
wait 600
click 45 204
settle
wait 300
click 500 400 right
settle
wait 2900
deactivate
wait 1200
activate
wait 2800
key q
settle
key enter
settle
