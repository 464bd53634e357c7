// The keys of the two nodelist indexes, their orders, and where the three
// nodelist files lie.
//
// NODEX.NDX, by address.  All integers little-endian; no gaps:
//
//   OFFSET WIDTH FIELD
//        0     2 zone
//        2     2 net
//        4     2 node
//        6     2 point (only in the 8-byte keys compilers write for points)
//
// This program inserts 6-byte keys and searches with 6 bytes (one address)
// or 4 (every node of one zone:net).  Keys written by other software may be
// longer (8 bytes with the point behind the node); bytes behind the node
// never take part in a comparison, so a node and its points are equal keys,
// ordered by data reference.
//
// SYSOP.NDX, by sysop name: the text MakeSysopKey forms ("Smith, John"),
// stored without terminator; its length is its number of characters.  Other
// software may store the same names in other letter cases, and one name
// many times; the order ignores ASCII letter case and a search key is a
// prefix ('Smith' equals every key that begins with 'smith').
//
// Both indexes carry the record's offset in NODEX.DAT as data reference.
#ifndef VNK_NODELIST_NODELIST_KEYS_H_
#define VNK_NODELIST_NODELIST_KEYS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "btree/btree.h"

namespace vnk {

class FileSystem;

inline constexpr size_t ADDRESS_KEY_ZONE = 0;
inline constexpr size_t ADDRESS_KEY_NET = 2;
inline constexpr size_t ADDRESS_KEY_NODE = 4;
inline constexpr size_t ADDRESS_KEY_POINT = 6;  // in 8-byte keys other software writes
inline constexpr uint16_t ADDRESS_KEY_LENGTH = 6;      // one address
inline constexpr uint16_t ADDRESS_KEY_NET_LENGTH = 4;  // one zone:net

using AddressKey = std::array<uint8_t, ADDRESS_KEY_LENGTH>;
AddressKey MakeAddressKey(uint16_t zone, uint16_t net, uint16_t node);

// The SYSOP.NDX key text of a sysop name: the text after the last space,
// ", ", the text before it; a name without a space is its own key.  Then
// CapitalizeWords.  'john q public' -> 'Public, John Q'.
std::string MakeSysopKey(std::string_view name);

// The orders the engine is given (IndexCompare of btree/btree.h).  key1 is
// the search key; each returns -1, 0 or 1.
//
// Zone, then net, as unsigned numbers; when both are equal and the search
// key is 4 bytes or shorter the keys are equal, else the node decides.  The
// stored length is used only to read no byte beyond the stored key (a
// missing byte counts as 0).
int16_t AddressKeyCompare(const uint8_t* key1, int16_t length1, const uint8_t* key2,
                          int16_t length2);
// Character by character over at most the search length, ASCII letters
// folded to lower case, bytes unsigned; the stored key ends at its length
// as if followed by a zero byte.
int16_t SysopKeyCompare(const uint8_t* key1, int16_t length1, const uint8_t* key2,
                        int16_t length2);

// The order in which this program inserts into SYSOP.NDX and edits it: the
// whole keys, character by character with ASCII letters folded to lower
// case, bytes unsigned, a key before the longer keys it begins.  It sorts
// as SysopKeyCompare searches (a search key is a prefix of the keys it
// finds), but it is an order of whole keys: 'Smith, J' comes before
// 'Smith, John' instead of being equal to it.
// It is the engine's DefaultCompare, which the engine compares inline.
inline constexpr IndexCompare SysopKeyOrder = DefaultCompare;

// The order in which this program edits NODEX.NDX: zone, net, node and
// point (bytes 6 and 7, where other software writes them), as unsigned
// numbers; a byte a key lacks counts as 0.  It sorts as AddressKeyCompare
// searches, and it keeps a point's key apart from its node's: keys the
// order calls equal share one copy of their bytes in the index, which must
// never give a node its point's key or a point its node's.  It is the
// engine's WordCompare, which the engine compares inline.
inline constexpr IndexCompare AddressPointOrder = WordCompare;

// ---- Keys against the records they lead to ----
//
// An entry of either index leads, by its data reference, to one record of
// NODEX.DAT; a damaged index can lead elsewhere while its structure stays
// sound.  So each record read through an index is checked against the
// entry's key before it is used.

// Whether the record laid out in `bytes` (`size` of them, DAT_FIXED_SIZE at
// least) is the one a NODEX.NDX key names: its zone, net and node, and for
// a key with a point behind the node (8 bytes, the point not 0) a point
// record of that point (the point number in its hub field, as compilers
// write points).  Bytes a key lacks count as 0.
bool RecordMatchesAddressKey(const uint8_t* key, int16_t keyLength, const uint8_t* bytes,
                             size_t size);
// Whether the record in `bytes` is one a SYSOP.NDX key names: the key holds
// the words of the record's sysop name (the whole name the record stores,
// not cut to the field), each read as the packed text reads it (letters in
// either case, any character outside its alphabet a blank), turned round at
// one of them as MakeSysopKey turns a name, or not turned.  So 'Smith,
// John' names 'John Smith', and 'Bondugin, Alexander V.' and 'Bondugin,
// Alexander V ' both name 'Alexander V. Bondugin' (which reads back as
// 'Alexander V  Bondugin'): the place a name is turned at depends on the
// characters the record no longer holds, and on the software that formed
// the key.  'Ann, Lee Brown' does not name 'Lee Ann Brown'.
bool RecordMatchesSysopKey(const uint8_t* key, int16_t keyLength, const uint8_t* bytes,
                           size_t size);
// The same for a name given as text.
bool SysopKeyNames(const uint8_t* key, int16_t keyLength, std::string_view name);

// The nodelist files, by the names this program gives them.
inline constexpr const char* NODEX_DAT = "NODEX.DAT";
inline constexpr const char* NODEX_NDX = "NODEX.NDX";
inline constexpr const char* SYSOP_NDX = "SYSOP.NDX";

// The path of nodelist file `name` in `nodelistDir`: the file that exists
// there under that name in any letter case (an exact match preferred), else
// `name` as given (a file created new takes it).
std::string NodelistPath(FileSystem& fs, std::string_view nodelistDir, std::string_view name);

}  // namespace vnk

#endif  // VNK_NODELIST_NODELIST_KEYS_H_
