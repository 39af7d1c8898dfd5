#include "editors/MidiTransport.h"

#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

namespace
{
const juce::Colour grey(0xff808080);

std::unique_ptr<juce::Drawable> iconOf(const juce::Path& outline)
{
  auto drawable = std::make_unique<juce::DrawablePath>();
  drawable->setPath(outline);
  drawable->setFill(juce::Colours::white);
  return drawable;
}

juce::Path playOutline()
{
  juce::Path p;
  p.addTriangle(8, 5, 8, 31, 30, 18);
  return p;
}

juce::Path pauseOutline()
{
  juce::Path p;
  p.addRectangle(9, 7, 6, 22);
  p.addRectangle(21, 7, 6, 22);
  return p;
}

juce::Path rewindOutline()
{
  juce::Path p;
  p.addRectangle(4, 5, 3, 14);
  p.addTriangle(20, 5, 20, 19, 8, 12);
  return p;
}

juce::Path toEndOutline()
{
  juce::Path p;
  p.addTriangle(4, 5, 4, 19, 16, 12);
  p.addRectangle(17, 5, 3, 14);
  return p;
}

// A speaker with one arc per third of the level; none for silence.
juce::Path speakerOutline(double level)
{
  juce::Path p;
  p.addRectangle(1, 5, 4, 6);
  p.addTriangle(5, 5, 9, 1, 9, 15);
  p.addTriangle(5, 11, 9, 1, 9, 15);
  const int arcs = level <= 0 ? 0 : level < 0.34 ? 1 : level < 0.67 ? 2 : 3;
  for (int a = 0; a < arcs; ++a)
  {
    juce::Path arc;
    const float r = 3.0f + 2.0f * float(a);
    arc.addCentredArc(9, 8, r, r, 0, 0.6f, 2.54f, true);
    juce::PathStrokeType(1.2f).createStrokedPath(arc, arc);
    p.addPath(arc);
  }
  return p;
}

void setIcons(juce::DrawableButton& button, const juce::Path& off, const juce::Path& on, juce::Colour colour)
{
  const auto offIcon = iconOf(off);
  const auto onIcon = iconOf(on);
  button.setImages(offIcon.get(), nullptr, nullptr, nullptr, onIcon.get());
  button.setColour(juce::DrawableButton::backgroundColourId, colour);
  button.setColour(juce::DrawableButton::backgroundOnColourId, colour);
}

void setVolumeIcon(juce::DrawableButton& button, double level)
{
  const auto icon = iconOf(speakerOutline(level));
  button.setImages(icon.get());
}
} // namespace

MidiTransport::MidiTransport(Document& document, Globals& globals) : DocumentHandler(document, globals)
{
  playPause.setClickingTogglesState(true);
  playPause.setTooltip(translateKey("TipPlayPause"));
  setIcons(playPause, playOutline(), pauseOutline(), grey);
  rewindButton.setTooltip(translateKey("TipRewind"));
  setIcons(rewindButton, rewindOutline(), rewindOutline(), grey);
  toEnd.setTooltip(translateKey("TipMoveToEnd"));
  setIcons(toEnd, toEndOutline(), toEndOutline(), grey);
  toEnd.setEnabled(false);
  levelButton.setClickingTogglesState(true);
  levelButton.setToggleState(true, juce::dontSendNotification);
  levelButton.setTooltip(translateKey("TipVolume"));
  setVolumeIcon(levelButton, 1.0);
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
    setVolumeIcon(levelButton, v);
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
