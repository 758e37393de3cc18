# Cancel in the assertion box ends the program: no ending screen, nothing saved.
settle
key escape
settle
