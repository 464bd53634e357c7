/*
 * Forms search keys for the address and sysop indexes, orders them against stored keys, and checks
 * that a record reached through an entry is the one its key names. Both comparers take the search
 * key first and are not symmetric: its length decides how much is compared, so a short key can
 * equal a whole run of stored keys. The record checks bring key and record to one form before
 * comparing them, with zeros for absent bytes and blanks for characters outside the packed
 * alphabet. Nothing here keeps state between calls.
 */
#include "nodelist/nodelist_keys.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "btree/btree.h"

#include "nodelist/node_record.h"
#include "nodelist/packed_text.h"
#include "platform/byte_order.h"
#include "platform/file_system.h"

namespace vnk {

// The engine takes its orders as IndexCompare pointers; a changed signature stops the build here.
static_assert(std::is_same_v<decltype(&AddressKeyCompare), IndexCompare>);
static_assert(std::is_same_v<decltype(&SysopKeyCompare), IndexCompare>);

namespace {

// The 16-bit field at `offset` of a key of `length` bytes; bytes the key
// does not have count as 0.
uint16_t KeyField(const uint8_t* key, int16_t length, size_t offset) {
  uint8_t bytes[2] = {};
  // The length is tested for being positive first, because a negative one cast to size_t would be
  // huge and let the read run past the key.
  for (size_t i = 0; i < 2; ++i)
    if (length > 0 && offset + i < size_t(length)) bytes[i] = key[offset + i];
  return GetU16(bytes);
}

int16_t Order(uint32_t a, uint32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

uint8_t FoldCase(uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c + 32) : c; }

}  // namespace

AddressKey MakeAddressKey(uint16_t zone, uint16_t net, uint16_t node) {
  AddressKey key{};
  PutU16(key.data() + ADDRESS_KEY_ZONE, zone);
  PutU16(key.data() + ADDRESS_KEY_NET, net);
  PutU16(key.data() + ADDRESS_KEY_NODE, node);
  return key;
}

std::string MakeSysopKey(std::string_view name) {
  std::string key;
  // For a name that ends in a space the part after it is empty, so 'John ' gives ', John'.
  size_t space = name.rfind(' ');
  if (space == std::string_view::npos) {
    key.assign(name);
  } else {
    key.assign(name.substr(space + 1));
    key.append(", ");
    key.append(name.substr(0, space));
  }
  CapitalizeWords(key.data());
  return key;
}

int16_t AddressKeyCompare(const uint8_t* key1, int16_t length1, const uint8_t* key2,
                          int16_t length2) {
  if (length1 >= int16_t(ADDRESS_KEY_LENGTH) && length2 >= int16_t(ADDRESS_KEY_LENGTH)) {
    // Whole keys, the usual case: zone, net and node as one number.
    auto number = [](const uint8_t* k) {
      // Zone fills bits 32 to 47, net 16 to 31 and node 0 to 15, so 1:2/3 becomes 0x100020003.
      return (uint64_t(GetU16(k + ADDRESS_KEY_ZONE)) << 32) |
             (uint64_t(GetU16(k + ADDRESS_KEY_NET)) << 16) | GetU16(k + ADDRESS_KEY_NODE);
    };
    const uint64_t a = number(key1), b = number(key2);
    return a < b ? -1 : a > b ? 1 : 0;
  }
  for (size_t offset : {ADDRESS_KEY_ZONE, ADDRESS_KEY_NET}) {
    int16_t r = Order(KeyField(key1, length1, offset), KeyField(key2, length2, offset));
    if (r != 0) return r;
  }
  // Zone and net are equal here. A 4-byte search key stops and so matches each node of the net; a
  // 6-byte one goes on, and a stored key without a node counts as node 0.
  if (length1 <= int16_t(ADDRESS_KEY_NET_LENGTH)) return 0;
  return Order(KeyField(key1, length1, ADDRESS_KEY_NODE),
               KeyField(key2, length2, ADDRESS_KEY_NODE));
}

int16_t SysopKeyCompare(const uint8_t* key1, int16_t length1, const uint8_t* key2,
                        int16_t length2) {
  // 'Smith' against 'SMITH, JOHN' runs out after five characters and returns 0; 'Smithson' against
  // 'Smith' meets the zero at index 5 and returns 1. An empty search key equals every stored key.
  for (int16_t i = 0; i < length1; ++i) {
    uint8_t c1 = FoldCase(key1[i]);
    uint8_t c2 = i < length2 ? FoldCase(key2[i]) : 0;
    if (c1 != c2) return c1 < c2 ? -1 : 1;
  }
  return 0;
}

namespace {

// The words of `text` as the packed text reads them, in their order.
std::vector<std::string> ReadBackWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    const char r = PackedChar(c);
    if (r != ' ') {
      word.push_back(r);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has unspecified contents, so it is emptied before the next word.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Whether `b` is `a` turned round at one of its words (or not turned).
bool IsRotation(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  // Two empty lists match; without this line the loop below would not run and the answer would be
  // false.
  if (a.empty()) return true;
  // ALEXANDER V BONDUGIN matches BONDUGIN ALEXANDER V at turn 2, where the index wraps from the
  // last word to the first.
  for (size_t turn = 0; turn < a.size(); ++turn) {
    size_t i = 0;
    while (i < a.size() && a[(turn + i) % a.size()] == b[i]) ++i;
    if (i == a.size()) return true;
  }
  return false;
}

}  // namespace

bool RecordMatchesAddressKey(const uint8_t* key, int16_t keyLength, const uint8_t* bytes,
                             size_t size) {
  // The fields below are read at fixed offsets, so the size must be tested first.
  if (size < DAT_FIXED_SIZE) return false;
  if (KeyField(key, keyLength, ADDRESS_KEY_ZONE) != GetU16(bytes + DAT_ZONE) ||
      KeyField(key, keyLength, ADDRESS_KEY_NET) != GetU16(bytes + DAT_NET) ||
      KeyField(key, keyLength, ADDRESS_KEY_NODE) != GetU16(bytes + DAT_NODE))
    return false;
  // A 6-byte key gives point 0 here, and the record's hub field is then not looked at.
  const uint16_t point = KeyField(key, keyLength, ADDRESS_KEY_POINT);
  return point == 0 || GetU16(bytes + DAT_HUB) == point;
}

bool SysopKeyNames(const uint8_t* key, int16_t keyLength, std::string_view name) {
  // (A name of nothing but characters the alphabet lacks reads back as
  // blanks: its key, formed from the text, holds no word either.)
  return IsRotation(ReadBackWords(name),
                    ReadBackWords(std::string_view(reinterpret_cast<const char*>(key),
                                                   size_t(std::max<int16_t>(keyLength, 0)))));
}

bool RecordMatchesSysopKey(const uint8_t* key, int16_t keyLength, const uint8_t* bytes,
                           size_t size) {
  return SysopKeyNames(key, keyLength, DatRecordSysopText(bytes, size));
}

std::string NodelistPath(FileSystem& fs, std::string_view nodelistDir, std::string_view name) {
  const std::string dir(nodelistDir);
  std::string found;
  if (fs.FindNameNoCase(dir, name, &found)) return JoinPath(dir, found);
  return JoinPath(dir, name);
}

}  // namespace vnk
