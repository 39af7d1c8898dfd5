#pragma once
// The document's message channel: work that must happen later on the message
// thread, or that comes from a timer or another thread, is posted as a packet
// and handled on the message thread. A packet whose messenger is destroyed
// before delivery is dropped unseen.
#include "primitives/Types.h"

#include <juce_events/juce_events.h>

class Animation;

class MessagePacket : public juce::Message
{
public:
  MessagePacket(prim::uint64 code, prim::uint64 value, Animation* animation)
      : code(code), value(value), animation(animation)
  {
  }

  prim::uint64 code;
  prim::uint64 value;
  Animation* animation;
};

class Messenger : public juce::MessageListener
{
public:
  // The framework makes a listener's weak reference, which every posted
  // message holds, at the first post, unguarded: two threads posting first
  // at once would each make one. It is made here, before any thread can post.
  Messenger() { juce::WeakReference<juce::MessageListener> made(this); }
  ~Messenger() override = default;

  // Posts a packet to the messenger; returns at once; any thread.
  static void postPacket(Messenger& messenger, prim::uint64 code, prim::uint64 value, Animation* animation);

  void handleMessage(const juce::Message& message) override;
  virtual void handleMessage(prim::uint64 code, prim::uint64 value, Animation* animation) = 0;
};
