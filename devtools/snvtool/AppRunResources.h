#pragma once
// snvtool app run: the video panel (9): video-navigate ADDRESS sends its web
// view to the address as a link would, video-wait SECONDS waits until its
// page has reported the video's size, video-state prints its player's size,
// state and place on the screen; the open image viewer windows (image-viewer prints each
// one's picture size and whether it shows), wait-file PATH (delivers
// messages until another program makes the file), the run's private
// temporary folder (temp-files lists its entries), the current document's resources (resources prints each as the
// resource list describes it) and its resource inspector (panel 21):
// inspector prints the chooser's items, the chosen item, the buttons'
// states and the description; inspector-press rebuilds the items as a press
// on the chooser does; inspector-select N chooses the Nth item shown;
// inspector-click open|delete|export clicks a button (a disabled one does
// nothing). The recording dialog (panel 10), else the audio panel (8):
// audio-click play|record|rewind|save clicks a button, audio-tick runs one
// tick of its 50 ms display timer.
#include <juce_core/juce_core.h>

class Globals;

namespace snvtool
{
bool runResourceCommand(Globals& globals, const juce::StringArray& words);
}
