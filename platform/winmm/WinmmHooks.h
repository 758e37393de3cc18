// The layer's sound hooks for drivers such as the robot; not part of the system's interface.
#pragma once

namespace tsy::winmm {

// Writes every short message sent to a MIDI output as one line "MILLISECONDS DUE HEX" and every
// midiOutReset as "MILLISECONDS DUE reset": milliseconds since this call when it was sent and,
// when sent from a timer callback, when that callback was due ("-" otherwise), three decimals;
// the message as six hexadecimal digits, status byte last. False when the file cannot be created.
bool SetMidiLog(const char* path);
// Flushes and closes the MIDI log.
void CloseMidiLog();

// Closes the audio stream (for example before the driver ends and finishes its WAV file).
void CloseAudio();

// False: no MIDI output device is offered (the music is off); sounds still play. Before the program starts.
void OfferMusic(bool offered);

}  // namespace tsy::winmm
