/*
 * Plays one sound at a time and records takes, all steered through a few buttons and sliders.
 * Sound runs from a reader through readerSource and transportSource to sourcePlayer, which the
 * audio device calls. loadFile and loadData both reset, make a reader and pass it to the play
 * overload that takes one. The public calls such as pause, setPosition and setGain move the
 * widgets, so the listeners do the work just as for a user, under the application lock. A 50 ms
 * timer carries position and input level back to the screen. The recording component adds a Save
 * button and deletes the take files when it goes.
 */
#include "media/AudioControls.h"

#include "assets/Resource.h"
#include "document/Document.h"
#include "media/AudioRecorder.h"
#include "services/Globals.h"
#include "services/Icons.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

#include <cmath>

namespace
{
const juce::Colour white = juce::Colours::white;
const float timeFontHeight = 12.0f;
} // namespace

// The position slider is moved without notification, since its listener would seek the transport
// to where it already is. Turning Play off does notify: that runs the click handler, which stops
// the transport and gives Record back.
void AudioControls::AudioTransportTimer::timerCallback()
{
  AudioControls& c = controls;
  if (c.playButton.getToggleState())
  {
    const double p = c.transportSource.getCurrentPosition();
    const double length = c.transportSource.getLengthInSeconds();
    // With nothing loaded the length is 0: the slider stays in its range and
    // the button turns off below.
    c.positionSlider.setValue(length > 0 ? juce::jlimit(0.0, 1.0, p / length) : 0.0, juce::dontSendNotification);
    c.setTimeText(true, p);
    // A device that stopped meanwhile no longer moves the position: Play
    // would stay on for ever over silence.
    if (p >= length || !c.outputRunning())
      c.playButton.setToggleState(false, juce::sendNotificationSync);
  }
  const float level = c.inputLevelMeter != nullptr ? float(c.inputLevelMeter->getCurrentLevel()) : 0.0f;
  // Small changes are not stored, so slow drifts add up: from 0.100, a level of 0.104 is passed
  // over, but 0.106 differs by 0.006 and repaints the meter.
  if (std::abs(c.inputLevel - level) > 0.005f)
  {
    c.inputLevel = level;
    c.repaint();
  }
}

AudioControls::AudioControls(Document& document, bool recordAllowed)
    : DocumentHandler(document, document.getGlobals()), juce::Component("AudioControls"),
      recordAllowed(recordAllowed)
{
  Globals& globals = document.getGlobals();
  if (globals.audioMidiManager != nullptr)
    deviceManager = globals.audioMidiManager->getDeviceManager();
  const juce::Colour buttonColour = getLookAndFeel().findColour(juce::TextButton::buttonColourId);
  // Slots 0 to 3 colour the play button and 4 to 7 the record button; the rewind and volume icons
  // share 0 and 1.
  colours[0] = white;
  colours[1] = buttonColour;
  colours[2] = white;
  colours[3] = juce::Colour(0xff808080);
  colours[4] = juce::Colour(0xffff0000);
  colours[5] = buttonColour;
  colours[6] = juce::Colours::black;
  colours[7] = juce::Colour(0xffff0000).interpolatedWith(white, 0.5f);

  playButton.setTooltip(translateKey("TipPlayPause"));
  playButton.setClickingTogglesState(true);
  setPlayPauseButtonIcons(playButton, colours[0], colours[2], colours[1], colours[3]);
  addAndMakeVisible(playButton);
  playButton.addListener(this);

  recordButton.setTooltip(translateKey("TipRecordPause"));
  recordButton.setClickingTogglesState(true);
  setRecordButtonIcons(recordButton, colours[4], colours[6], colours[5], colours[7]);
  // When recording is not allowed the button is neither shown nor listened to, and paint leaves
  // the meter out as well.
  if (recordAllowed)
  {
    addAndMakeVisible(recordButton);
    recordButton.addListener(this);
    recordButton.setEnabled(true);
  }

  rewindButton.setTooltip(translateKey("TipRewind"));
  setTransportButtonIcon(rewindButton, colours[0], colours[1]);
  addAndMakeVisible(rewindButton);
  rewindButton.addListener(this);

  volumeButton.setTooltip(translateKey("TipVolume"));
  volumeButton.setClickingTogglesState(true);
  volumeButton.setToggleState(true, juce::dontSendNotification);
  setVolumeButtonIcon(volumeButton, 16, colours[0], colours[1], 1.0f);
  addAndMakeVisible(volumeButton);
  volumeButton.addListener(this);

  for (juce::Slider* slider : {&positionSlider, &volumeSlider})
  {
    addAndMakeVisible(*slider);
    slider->setTooltip(translateKey(slider == &positionSlider ? "TipPlaybackPosition" : "TipVolume"));
    // Both sliders run continuously from 0 to 1. The position is a fraction of the sound's length,
    // not seconds, so the range holds for sounds of different lengths.
    slider->setRange(0.0, 1.0, 0.0);
    slider->setSliderStyle(juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle(juce::Slider::NoTextBox, false, slider == &positionSlider ? 80 : 0,
                            slider == &positionSlider ? 20 : 0);
    slider->addListener(this);
  }

  formatManager.registerBasicFormats();
  if (deviceManager != nullptr)
    deviceManager->addAudioCallback(&sourcePlayer);
  sourcePlayer.setSource(&transportSource);

  addAndMakeVisible(currentTimeLabel);
  currentTimeLabel.setJustificationType(juce::Justification::centredRight);
  currentTimeLabel.setFont(juce::Font(timeFontHeight));
  addAndMakeVisible(lengthLabel);
  lengthLabel.setJustificationType(juce::Justification::centredLeft);
  lengthLabel.setFont(juce::Font(timeFontHeight));

  setSize(360, 72);
  setVisible(true);

  recorder = std::make_unique<AudioRecorder>();
  if (deviceManager != nullptr)
  {
    // The recorder gets its input as a device callback, so it must be taken off the device manager
    // before it is destroyed.
    deviceManager->addAudioCallback(recorder.get());
    // Holding the meter is what makes the device manager measure the input.
    inputLevelMeter = deviceManager->getInputLevelGetter();
  }
  transportTimer.startTimer(50);
}

// The timer stops first, because its callback reads the transport and the meter. The sources are
// then detached, and both callbacks leave the device manager, which comes from the globals, before
// the objects behind them are destroyed.
AudioControls::~AudioControls()
{
  transportTimer.stopTimer();
  transportSource.setSource(nullptr);
  sourcePlayer.setSource(nullptr);
  if (deviceManager != nullptr)
  {
    deviceManager->removeAudioCallback(&sourcePlayer);
    inputLevelMeter = nullptr;
    deviceManager->removeAudioCallback(recorder.get());
  }
  takes.clear();
}

bool AudioControls::isRecording() const
{
  return recorder != nullptr && recorder->isRecording();
}

juce::String AudioControls::timeText(double seconds)
{
  // Halves round up; what is not a sensible time reads as 0.
  const double rounded = std::floor(seconds + 1.5e-8 + 0.5);
  // The range test guards the cast, as converting a NaN or an oversized double to an integer is
  // undefined. Minutes are not folded into hours: 3725 seconds gives 62 and 5, shown as 62:05.
  const juce::int64 n = std::isfinite(rounded) && rounded > 0 && rounded < 1e15 ? juce::int64(rounded) : 0;
  const juce::int64 m = n / 60, s = n % 60;
  return (m < 10 ? "0" : "") + juce::String(m) + ":" + (s < 10 ? "0" : "") + juce::String(s);
}

void AudioControls::setTimeText(bool current, double seconds)
{
  (current ? currentTimeLabel : lengthLabel).setText(timeText(seconds), juce::dontSendNotification);
}

// Leaves the record button alone, so that playback can be shut off while a recording runs and
// Record can still end it.
void AudioControls::setPlaybackEnabled(bool enabled)
{
  for (juce::Component* c : std::initializer_list<juce::Component*>{&playButton, &rewindButton, &volumeButton,
                                                                     &volumeSlider, &positionSlider})
    c->setEnabled(enabled);
}

void AudioControls::setRecordEnabled(bool enabled)
{
  recordButton.setEnabled(enabled);
}

// A click toggles the button, hence the check first. The click is delivered later by the message
// loop, so isPlaying is still false just after this returns.
void AudioControls::play()
{
  if (!transportSource.isPlaying())
    playButton.triggerClick();
}

void AudioControls::pause()
{
  if (transportSource.isPlaying())
    playButton.triggerClick();
}

bool AudioControls::isPlaying() const
{
  return transportSource.isPlaying();
}

// Takes a fraction from 0 to 1; the slider's listener does the seek once the notification arrives.
void AudioControls::setPosition(double fraction)
{
  positionSlider.setValue(fraction, juce::sendNotificationAsync);
}

void AudioControls::setGain(double gain)
{
  volumeSlider.setValue(gain, juce::sendNotificationAsync);
}

// Picks a name without creating the file. Names already in takes are passed over too, even if
// nothing is on disk under them. An empty File means no usable folder, or a hundred names in a row
// that were taken, and the caller must test for it.
juce::File AudioControls::newTakeFile() const
{
  const juce::File folder = getGlobals().temporaryFolder;
  if (folder == juce::File() || !folder.isDirectory())
    return {};
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    const juce::File take = folder.getChildFile(
        "temp_" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()) + ".flac");
    if (!take.exists() && !takes.contains(take))
      return take;
  }
  return {};
}

// An open device is not enough: it must also be running its callbacks.
bool AudioControls::outputRunning() const
{
  juce::AudioIODevice* device = deviceManager != nullptr ? deviceManager->getCurrentAudioDevice() : nullptr;
  return device != nullptr && device->isPlaying();
}

void AudioControls::buttonClicked(juce::Button* button)
{
  juce::String refusal;
  {
    const juce::ScopedLock hold(getGlobals().lock);
    refusal = clicked(button);
  }
  // Told once the click is over, so the box's loop runs without the
  // application lock.
  if (refusal.isNotEmpty())
    showWarningMessage(translateKey("LabelAudioSettings"), refusal, &getDocument());
}

// Returns the warning for the caller to show, or an empty string. A toggling button has already
// changed state when its click arrives, so the state read here is the new one.
juce::String AudioControls::clicked(juce::Button* button)
{
  if (button == &playButton)
  {
    if (playButton.getToggleState())
    {
      const bool playable = readerSource != nullptr && readerSource->getTotalLength() != 0;
      // Without a running device nothing pulls the sound through the
      // transport: it would stand still at its start with Play on.
      if (playable && !outputRunning())
      {
        // This notification re-enters buttonClicked on the same thread, which the re-entrant lock
        // permits, and takes the branch below that stops the transport and enables Record.
        playButton.setToggleState(false, juce::sendNotificationSync);
        return "No audio output device is open, so the sound cannot play. Choose an output device in Audio "
               "Settings.";
      }
      // Playing shuts off Record just as recording shuts off playback. With nothing loaded, Play
      // stays on until the next timer tick finds position 0 at length 0 and turns it off, which
      // enables Record again.
      recordButton.setEnabled(false);
      if (playable)
      {
        transportSource.start();
        // Play pressed at the end of a sound starts it over. The slider follows silently because
        // the transport has already been moved.
        if (transportSource.getLengthInSeconds() <= transportSource.getCurrentPosition())
        {
          transportSource.setPosition(0);
          positionSlider.setValue(0, juce::dontSendNotification);
        }
      }
    }
    else
    {
      transportSource.stop();
      if (recordAllowed)
        recordButton.setEnabled(true);
    }
  }
  else if (button == &rewindButton)
    positionSlider.setValue(0, juce::sendNotificationAsync);
  else if (button == &volumeButton)
    volumeSlider.setValue(volumeButton.getToggleState() ? 1.0 : 0.0, juce::sendNotificationSync);
  else if (button == &recordButton)
  {
    // The recorder's own state decides here, not the button's toggle, which may be on although no
    // take could be started.
    if (recorder->isRecording())
    {
      // Recording ends before the take is opened, and the take just made is the last in the list,
      // ready to be heard.
      recorder->stop();
      setPlaybackEnabled(true);
      if (!takes.isEmpty())
        loadFile(takes.getLast());
    }
    else
    {
      setPlaybackEnabled(false);
      const juce::File take = newTakeFile();
      if (take != juce::File())
      {
        takes.add(take);
        recorder->start(take);
      }
      if (!recorder->isRecording())
      {
        // No device, no input channel or no file to write: no take, and
        // Record turns itself off at once.
        if (take != juce::File())
        {
          take.deleteFile();
          takes.removeAllInstancesOf(take);
        }
        // No notification: the click it sends would find the recorder idle and try to start
        // another take.
        recordButton.setToggleState(false, juce::dontSendNotification);
        setPlaybackEnabled(true);
        if (!outputRunning())
          return "No audio device is open, so nothing can be recorded. Choose a device in Audio Settings.";
      }
    }
  }
  return {};
}

void AudioControls::sliderValueChanged(juce::Slider* slider)
{
  const juce::ScopedLock hold(getGlobals().lock);
  if (slider == &positionSlider)
  {
    // A slider at 0.25 over an 80 second sound seeks to 20 seconds. With nothing loaded the length
    // is 0, and so is the result.
    const double at = positionSlider.getValue() * transportSource.getLengthInSeconds();
    transportSource.setPosition(at);
    setTimeText(true, at);
  }
  else if (slider == &volumeSlider)
  {
    const double gain = volumeSlider.getValue();
    setVolumeButtonIcon(volumeButton, 16, colours[0], colours[1], float(gain));
    // Set silently, because a click would write the slider in turn: raising it from 0 to 0.4 would
    // switch the button on and jump the volume to 1.
    volumeButton.setToggleState(gain != 0, juce::dontSendNotification);
    // The source player's gain is atomic; the transport's is a plain float
    // its audio thread reads.
    sourcePlayer.setGain(float(gain));
  }
}

// Puts a reader (none when the sound could not be read) in front of the
// transport and shows its length; a reader whose frames the framework cannot
// step through is not played.
void AudioControls::play(std::unique_ptr<juce::AudioFormatReader> reader)
{
  if (reader == nullptr || !AudioResource::framesReadable(*reader))
    return;
  // Read before the reader is released to readerSource, which then owns it.
  const double rate = reader->sampleRate;
  // Assigning here destroys the previous source, so the transport must already have let go of it;
  // both loaders call reset first.
  readerSource = std::make_unique<juce::AudioFormatReaderSource>(reader.release(), true);
  // No read-ahead is asked for, so blocks are read as the device calls for them. The given rate
  // lets the transport resample to the device's own.
  transportSource.setSource(readerSource.get(), 0, nullptr, rate, 2);
  volumeSlider.setValue(0.9, juce::sendNotificationAsync);
  positionSlider.setValue(0, juce::sendNotificationAsync);
  setTimeText(false, transportSource.getLengthInSeconds());
}

void AudioControls::loadFile(const juce::File& file)
{
  // Clearing first means that a file no format can read leaves an empty player, not the previous
  // sound.
  reset();
  std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(file));
  play(std::move(reader));
}

namespace
{
// The frames of a WAV or AIFF reader's samples that the stream it reads
// holds: its declared length, cut at the end of the stream. Other readers
// keep their length. Reads the first frame, so only for a reader whose
// frames the framework can step through.
juce::int64 framesHeld(juce::AudioFormatReader& reader, juce::InputStream& stream)
{
  const juce::int64 declared = juce::jmax<juce::int64>(0, reader.lengthInSamples);
  // Bytes for one sample in each channel: 2 channels of 16 bits make 4.
  const juce::int64 bytesPerFrame = juce::int64(reader.numChannels) * reader.bitsPerSample / 8;
  const juce::String format = reader.getFormatName();
  if (declared == 0 || bytesPerFrame <= 0 ||
      (format != juce::WavAudioFormat().getFormatName() && format != juce::AiffAudioFormat().getFormatName()))
    return declared;
  // Reading the first frame makes the reader seek to where its samples start
  // and read one frame's bytes from there.
  juce::AudioBuffer<float> first(int(reader.numChannels), 1);
  reader.read(&first, 0, 1, 0, true, true);
  // The read leaves the stream one frame past the start of the samples. With 4-byte frames,
  // position 48 puts the start at 44; a stream of 1044 bytes then holds 1000 / 4 = 250 frames,
  // even if the header declares 1000.
  const juce::int64 start = stream.getPosition() - bytesPerFrame;
  return juce::jlimit<juce::int64>(0, declared, (stream.getTotalLength() - start) / bytesPerFrame);
}
} // namespace

// The loaded reader goes on reading from the block itself, so the caller must keep the block alive
// and unchanged until the sound is reset or replaced.
void AudioControls::loadData(const juce::MemoryBlock& block)
{
  reset();
  // A document's sound is any bytes its file holds.
  {
    juce::MemoryInputStream screened(block, false);
    if (!AudioResource::chunksLieInside(screened))
      return;
  }
  // Each format in turn over the block itself, not a copy.
  std::unique_ptr<juce::AudioFormatReader> reader;
  // Kept for framesHeld, which needs the stream's position; the stream itself belongs to the
  // reader once a format accepts it.
  juce::MemoryInputStream* read = nullptr;
  for (int i = 0; i < formatManager.getNumKnownFormats() && reader == nullptr; ++i)
  {
    auto stream = std::make_unique<juce::MemoryInputStream>(block, false);
    // With false, a format that refuses the data leaves the stream to its unique_ptr, so it is
    // freed once and the next format starts on a fresh one.
    reader.reset(formatManager.getKnownFormat(i)->createReaderFor(stream.get(), false));
    if (reader != nullptr)
      read = stream.release();
  }
  // A stored sound cut short would show the length its header declares and
  // play on in silence up to it.
  if (reader != nullptr && AudioResource::framesReadable(*reader))
    reader->lengthInSamples = framesHeld(*reader, *read);
  play(std::move(reader));
}

void AudioControls::reset()
{
  // Play stays on only over a sound that plays: another sound loaded while
  // one played showed Play on over a transport that stood still.
  if (playButton.getToggleState())
    playButton.setToggleState(false, juce::sendNotificationSync);
  transportSource.stop();
  // The transport holds a plain pointer to readerSource, so it must let go before the source is
  // destroyed.
  transportSource.setSource(nullptr);
  readerSource.reset();
  positionSlider.setValue(0, juce::dontSendNotification);
  volumeSlider.setValue(0.9, juce::sendNotificationAsync);
  setTimeText(false, 0);
  setTimeText(true, 0);
}

// Sizes are set before positions because each control is placed from the right edge of its
// neighbour. At the width of 360, Record ends at 264, and the meter that paint draws from 266, 94
// wide, just reaches the edge.
void AudioControls::resized()
{
  const juce::ScopedLock hold(getGlobals().lock);
  const int row = 48;
  playButton.setSize(48, 48);
  rewindButton.setSize(24, 24);
  recordButton.setSize(32, 32);
  volumeButton.setSize(16, 16);
  const int labelWidth = currentTimeLabel.getFont().getStringWidth("00:00") + 6;
  currentTimeLabel.setSize(labelWidth, 24);
  lengthLabel.setSize(lengthLabel.getFont().getStringWidth("00:00") + 6, 24);
  volumeButton.setTopLeftPosition(0, (row - 16) / 2);
  volumeSlider.setBounds(16 + 2, (row - 24) / 2, 94, 24);
  rewindButton.setTopLeftPosition(volumeSlider.getRight() + 16, 12);
  playButton.setTopLeftPosition(rewindButton.getRight() + 4, 0);
  recordButton.setTopLeftPosition(playButton.getRight() + 28, (row - 32) / 2);
  currentTimeLabel.setTopLeftPosition(0, row);
  lengthLabel.setTopRightPosition(getWidth(), row);
  positionSlider.setBounds(currentTimeLabel.getRight(), row, juce::jmax(0, lengthLabel.getX() - currentTimeLabel.getRight()),
                           24);
}

void AudioControls::paint(juce::Graphics& g)
{
  if (!recordAllowed)
    return;
  // The cube root makes quiet input visible: 0.001 fills a tenth of the meter and 0.125 half of
  // it. Zero is kept away from the logarithm.
  const float level = inputLevel > 0 ? float(std::exp(std::log(double(inputLevel)) / 3.0)) : 0.0f;
  drawLevelMeter(g, recordButton.getRight() + 2, 12, 94, 24, level);
}

AudioRecordingComponent::AudioRecordingComponent(Document& document)
    : DocumentHandler(document, document.getGlobals()), juce::Component("AudioRecordingComponent"),
      controls(document, true)
{
  addAndMakeVisible(controls);
  // There is no take to play yet; the controls enable playback themselves when a recording stops.
  controls.setPlaybackEnabled(false);
  controls.setRecordEnabled(true);
  controls.setTopLeftPosition(0, 0);
  // Clicks on the bare background pass through, while the buttons and sliders inside still get
  // theirs.
  controls.setInterceptsMouseClicks(false, true);
  setSize(controls.getWidth(), controls.getHeight() + 28);
  saveButton.setButtonText(translateKey("LabelSaveRecording"));
  addAndMakeVisible(saveButton);
  saveButton.setTooltip(translateKey("TipSaveAudioRecording"));
  saveButton.changeWidthToFitText(24);
  saveButton.setTopLeftPosition((getWidth() - saveButton.getWidth()) / 2, controls.getBottom());
  saveButton.addListener(this);
  saveButton.setEnabled(false);
  controls.getPlayButton().addListener(this);
  controls.getRecordButton().addListener(this);
  setVisible(true);
}

// The listeners are removed while the controls still exist. Takes are temporary: those still on
// disk are deleted here, saved or not.
AudioRecordingComponent::~AudioRecordingComponent()
{
  controls.getPlayButton().removeListener(this);
  controls.getRecordButton().removeListener(this);
  for (const juce::File& take : controls.getTakes())
    if (take.existsAsFile())
      take.deleteFile();
}

// Save follows the two toggles: turning Play or Record on disables it, turning either off enables
// it. Saving unloads the take and disables playback until another recording has been made.
void AudioRecordingComponent::buttonClicked(juce::Button* button)
{
  if (button == &saveButton)
  {
    saveTake(-1);
    controls.reset();
    controls.setPlaybackEnabled(false);
  }
  else if (button == &controls.getPlayButton() || button == &controls.getRecordButton())
    saveButton.setEnabled(!button->getToggleState());
}

// An index out of range, such as the -1 that the Save button passes, means the latest take.
void AudioRecordingComponent::saveTake(int index)
{
  const juce::Array<juce::File>& takes = controls.getTakes();
  if (takes.isEmpty())
    return;
  const juce::File take = index < 0 || index >= takes.size() ? takes.getLast() : takes[index];
  if (!take.existsAsFile())
    return;
  const juce::ScopedLock hold(getGlobals().lock);
  ResourceManager* manager = getDocument().getResourceManager();
  if (manager == nullptr)
    return;
  AudioResource* resource = manager->importResource<AudioResource>(prim::String(take.getFullPathName()));
  if (resource == nullptr)
    return;
  const juce::String comment = resource->comment.juceString();
  // Replaces what stands before the first " on ", so "x on y" becomes "audio recording on y". A
  // comment without those words is kept as it is.
  if (comment.contains(" on "))
    resource->comment = prim::String("audio recording" + comment.fromFirstOccurrenceOf(" on ", true, false));
}
