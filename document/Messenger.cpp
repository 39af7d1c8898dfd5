/*
 * Packs a code, a value and an animation pointer into a message that JUCE owns once posted, and
 * unpacks it on delivery.
 */
#include "document/Messenger.h"

void Messenger::postPacket(Messenger& messenger, prim::uint64 code, prim::uint64 value, Animation* animation)
{
  messenger.postMessage(new MessagePacket(code, value, animation));
}

void Messenger::handleMessage(const juce::Message& message)
{
  // Only packets are posted on this channel.
  if (const auto* packet = dynamic_cast<const MessagePacket*>(&message))
    handleMessage(packet->code, packet->value, packet->animation);
}
