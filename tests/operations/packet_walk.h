// Packets for the action tests: building small type-2 packets, and walking
// a packet message by message (FTS-0001 packed messages) to find every
// message of the packets a merge joined.
#ifndef VNK_TESTS_ACTIONS_PACKET_WALK_H_
#define VNK_TESTS_ACTIONS_PACKET_WALK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vnk::test {

// One packed message: its bytes from its message type word to the NUL
// that ends its text, and the texts in it.
struct PackedMessage {
  std::string bytes;
  std::string to, from, subject, text;
};

// The packet's messages in order.  False when the packet is not a header,
// messages of type 2 and a closing zero word that is its last two bytes.
bool WalkPacket(std::string_view packet, std::vector<PackedMessage>* messages);

// A packed message (type 2) from 250/7 to `destNet`/`destNode`.
std::string PackedMessageBytes(uint16_t destNet, uint16_t destNode, const std::string& subject,
                               const std::string& text);

// A packet from 2:250/7 to 2:destNet/destNode holding `messages` (the
// bytes of packed messages), with its closing zero word.
std::string PacketBytes(uint16_t destNet, uint16_t destNode, const std::string& messages = "");

// A packet of exactly `size` bytes (at least 60) that walks as one: a
// single message whose text fills the room, or none for 60 bytes.
std::string PacketOfSize(uint16_t destNet, uint16_t destNode, size_t size);

// The bytes of a file of the project's test data (tests/data/...).
std::string TestData(const std::string& relative);

}  // namespace vnk::test

#endif  // VNK_TESTS_ACTIONS_PACKET_WALK_H_
