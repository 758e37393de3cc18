# Losing and regaining activation: the music stops and starts again from the beginning,
# the screen keeps its state.
key enter
settle
deactivate
wait 200
screenshot inactive.png
activate
settle
key q
settle
key enter
settle
