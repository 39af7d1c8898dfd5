#include "editors/MidiTransport.h"

#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "services/Globals.h"
#include "services/Icons.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

MidiTransport::MidiTransport(Document& document, Globals& globals) : DocumentHandler(document, globals)
{
  playPause.setClickingTogglesState(true);
  playPause.setTooltip(translateKey("TipPlayPause"));
  setPlayPauseButtonIcons(playPause, colours[0], colours[1], colours[2], colours[3]);
  rewindButton.setTooltip(translateKey("TipRewind"));
  setTransportButtonIcon(rewindButton, colours[0], colours[2]);
  toEnd.setTooltip(translateKey("TipMoveToEnd"));
  setToEndButtonIcon(toEnd, colours[0], colours[2]);
  toEnd.setEnabled(false);
  levelButton.setClickingTogglesState(true);
  levelButton.setToggleState(true, juce::dontSendNotification);
  levelButton.setTooltip(translateKey("TipVolume"));
  setVolumeButtonIcon(levelButton, 16, colours[0], colours[2], 1.0f);
  levelSlider.setRange(0, 1, 0.05);
  levelSlider.setValue(1.0, juce::sendNotificationAsync);
  levelSlider.setTooltip(translateKey("TipVolume"));
  tempoSlider.setTextBoxStyle(juce::Slider::TextBoxRight, false, 68, 24);
  tempoSlider.setTextBoxIsEditable(true);
  tempoSlider.setRange(40, 208, 1);
  tempoSlider.setTextValueSuffix(" mm");
  tempoSlider.setTooltip(translateKey("TipTempo"));
  tempoSlider.setValue(document.getFileName().contains("Introducing Sonavert") ? 48 : 88,
                       juce::sendNotificationAsync);

  for (juce::Component* c : std::initializer_list<juce::Component*>{&playPause, &rewindButton, &toEnd, &levelButton,
                                                                     &levelSlider, &tempoSlider})
  {
    // A student plays the score between edits: a click leaves the keys with
    // the page, so the letters and arrows typed next still reach the note.
    // (The tempo's text box still takes them when clicked for typing.)
    c->setWantsKeyboardFocus(false);
    c->setMouseClickGrabsKeyboardFocus(false);
    addAndMakeVisible(c);
  }
  playPause.addListener(this);
  rewindButton.addListener(this);
  levelButton.addListener(this);
  levelSlider.addListener(this);
  tempoSlider.addListener(this);
  setSize(184, 76);
}

MidiTransport::~MidiTransport()
{
  const juce::ScopedLock application(getGlobals().lock);
  stopOwnPlayback();
}

void MidiTransport::stopOwnPlayback()
{
  AudioMidiService* m = manager();
  if (m != nullptr && started != nullptr && m->isPlayingSource(started))
    m->rewind();
  started = nullptr;
}

AudioMidiService* MidiTransport::manager() const
{
  return getGlobals().audioMidiManager.get();
}

void MidiTransport::resized()
{
  const juce::ScopedLock application(getGlobals().lock);
  const int w = getWidth();
  playPause.setBounds((w - 36) / 2, 0, 36, 36);
  rewindButton.setBounds(playPause.getX() - 4 - 24, (36 - 24) / 2, 24, 24);
  toEnd.setBounds(playPause.getRight() + 4, (36 - 24) / 2, 24, 24);
  const int h = playPause.getBottom() + 4;
  levelButton.setBounds(0, h + (36 - 16) / 2, 16, 16);
  levelSlider.setBounds(levelButton.getRight() + 2, h + (36 - 24) / 2, 70, 24);
  tempoSlider.setBounds(w - 88, h, 88, 36);
}

void MidiTransport::buttonClicked(juce::Button* button)
{
  bool silent = false;
  {
    const juce::ScopedLock application(getGlobals().lock);
    silent = clicked(button);
  }
  // Told once the click is over, so the box's loop runs without the
  // application lock.
  if (silent)
    showWarningMessage(translateKey("LabelAudioSettings"),
                       "No MIDI output is chosen and no audio device is open to play the instrument, so the score "
                       "cannot be heard. Choose an output in Audio Settings.",
                       &getDocument());
}

bool MidiTransport::clicked(juce::Button* button)
{
  AudioMidiService* m = manager();
  if (m == nullptr)
    return false;
  if (button == &playPause)
  {
    auto* flow = dynamic_cast<NotationFlow*>(getDocument().getActiveNotationFlow());
    if (flow == nullptr)
    {
      m->rewind();
      playPause.setToggleState(false, juce::dontSendNotification);
      return false;
    }
    // Played where nothing can be heard, the toggle stayed on over silence
    // to the score's end.
    if (playPause.getToggleState() && !m->canSound())
    {
      playPause.setToggleState(false, juce::dontSendNotification);
      return true;
    }
    if (playPause.getToggleState())
    {
      // The knob's tempo and the slider's level go to the player before it
      // starts: play starts at 88 and the full level, and the playback
      // thread could hand out the first chord at those before the
      // transport's values came, so a muted score's first chord sounded at
      // full level. A rewound player resumes from the beginning and keeps
      // the values set.
      menc::Music* music = flow->getMusic();
      if (!m->isPlayingSource(music) || m->isAtEnd())
        m->rewind();
      m->setTempo(tempoSlider.getValue());
      m->setLevel(levelSlider.getValue());
      m->resume(music);
      started = music;
    }
    else
      m->pause();
  }
  else if (button == &rewindButton)
    m->rewind();
  else if (button == &levelButton)
    levelSlider.setValue(levelButton.getToggleState() ? 1.0 : 0.0, juce::sendNotificationAsync);
  return false;
}

void MidiTransport::sliderValueChanged(juce::Slider* slider)
{
  const juce::ScopedLock application(getGlobals().lock);
  AudioMidiService* m = manager();
  if (slider == &levelSlider)
  {
    const double v = levelSlider.getValue();
    setVolumeButtonIcon(levelButton, 16, colours[0], colours[2], float(v));
    levelButton.setToggleState(v != 0, juce::dontSendNotification);
    if (m != nullptr)
      m->setLevel(v);
  }
  else if (slider == &tempoSlider && m != nullptr)
    m->setTempo(tempoSlider.getValue());
}

void MidiTransport::refreshWithoutScore()
{
  AudioMidiService* m = manager();
  if (playPause.getToggleState() && (m == nullptr || !m->isPlayingSource(started)))
    playPause.setToggleState(false, juce::dontSendNotification);
}

void MidiTransport::refresh(NotationFlow* flow)
{
  AudioMidiService* m = manager();
  // A score whose playback was switched off while it played stops like one
  // deselected: greyed out, the transport could no longer stop it.
  if (flow != nullptr && flow->PlaybackEnabled)
  {
    setEnabled(true);
    if (!playPause.getToggleState())
      return;
    if (m != nullptr && m->isPlayingSource(flow->getMusic()))
    {
      // A device closed or an output let go meanwhile: nothing more is heard.
      if (m->isAtEnd() || !m->canSound())
        playPause.setToggleState(false, juce::sendNotificationSync);
      return;
    }
  }
  else
  {
    setEnabled(false);
    if (!playPause.getToggleState())
      return;
  }
  playPause.setToggleState(false, juce::dontSendNotification);
  stopOwnPlayback();
}
