#include "nodelist/nodelist_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "btree/btree.h"
#include "btree/format.h"
#include "nodelist/nodelist_keys.h"
#include "platform/byte_order.h"
#include "platform/file_system.h"

namespace vnk::test {

namespace {

constexpr size_t kPointKeyLength = 8;

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// A compiler's address order: zone, net, node, point, each unsigned; bytes
// a key lacks count as 0.
int16_t CompilerAddressOrder(const uint8_t* key1, int16_t length1, const uint8_t* key2,
                             int16_t length2) {
  for (size_t offset = 0; offset < kPointKeyLength; offset += 2) {
    uint8_t a[2] = {}, b[2] = {};
    for (size_t i = 0; i < 2; ++i) {
      if (offset + i < size_t(length1)) a[i] = key1[offset + i];
      if (offset + i < size_t(length2)) b[i] = key2[offset + i];
    }
    uint16_t x = GetU16(a), y = GetU16(b);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::string SysopKeyText(const NodeRecord& record, SysopKeyCase keyCase) {
  std::string key = MakeSysopKey(record.sysopName);
  switch (keyCase) {
    case SysopKeyCase::kAsFormed: return key;
    case SysopKeyCase::kUpper: return ToUpperAscii(key);
    case SysopKeyCase::kLower: return ToLowerAscii(key);
  }
  return key;
}

bool InsertKeys(const std::string& dir, const std::vector<NodelistEntry>& entries,
                const NodelistWriterOptions& options) {
  IndexHandle* address =
      IndexOpen(JoinPath(dir, options.names.addressIndex).c_str(), CompilerAddressOrder);
  IndexHandle* sysop = IndexOpen(JoinPath(dir, options.names.sysopIndex).c_str(), DefaultCompare);
  if (address == nullptr || sysop == nullptr) return false;
  for (const NodelistEntry& e : entries) {
    const NodeRecord& r = e.record;
    uint8_t key[kPointKeyLength] = {};
    AddressKey six = MakeAddressKey(r.zone, r.net, r.node);
    memcpy(key, six.data(), six.size());
    PutU16(key + ADDRESS_KEY_LENGTH, e.point);
    int16_t length = options.addressKeysWithPoint ? int16_t(kPointKeyLength)
                                                  : int16_t(ADDRESS_KEY_LENGTH);
    if (IndexInsert(address, key, length, r.datOffset, 1) != INDEX_OK) return false;
    if (e.inSysopIndex && r.sysopName[0] != '\0') {
      std::string text = SysopKeyText(r, options.sysopKeyCase);
      if (IndexInsert(sysop, text.data(), int16_t(text.size()), r.datOffset, 1) != INDEX_OK)
        return false;
    }
  }
  return IndexClose(sysop) == INDEX_OK && IndexClose(address) == INDEX_OK;
}

}  // namespace

NodelistFileNames LinuxCompilerNames() { return {"NODEX.dat", "NODEX.ndx", "SYSOP.ndx"}; }

bool WriteEmptyIndex(const std::string& path, int16_t blockSize) {
  std::string block(size_t(blockSize), '\0');
  btree::ControlFields empty;
  empty.blockSize = blockSize;
  btree::EncodeControl(empty, reinterpret_cast<uint8_t*>(block.data()));
  return WriteFile(path, block);
}

int16_t IndexLevels(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  uint8_t block0[btree::MIN_BLOCK_SIZE] = {};
  size_t got = fread(block0, 1, sizeof block0, f);
  fclose(f);
  return got == sizeof block0 ? btree::DecodeControl(block0).levels : 0;
}

bool WriteNodelist(const std::string& dir, std::vector<NodelistEntry>& entries,
                   const NodelistWriterOptions& options) {
  std::string dat;
  for (NodelistEntry& e : entries) {
    e.record.datOffset = int32_t(dat.size());
    if (!e.datBytes.empty()) {
      dat += e.datBytes;
      continue;
    }
    uint8_t buffer[DAT_RECORD_MAX_SIZE];
    uint16_t length = 0;
    BuildDatRecord(e.record, buffer, &length);
    dat.append(reinterpret_cast<const char*>(buffer), length);
  }
  if (!WriteFile(JoinPath(dir, options.names.dat), dat) ||
      !WriteEmptyIndex(JoinPath(dir, options.names.addressIndex), options.blockSize) ||
      !WriteEmptyIndex(JoinPath(dir, options.names.sysopIndex), options.blockSize))
    return false;

  if (IndexInit(0, options.blockSize) != INDEX_OK) return false;
  bool ok = InsertKeys(dir, entries, options);
  return IndexTerminate() == INDEX_OK && ok;
}

std::string DescribeNode(const NodeRecord& r) {
  char buf[512];
  snprintf(buf, sizeof buf,
           "%u:%u/%u hub %u cost %d/%d flags %04x modem %u baud %u "
           "|%s|%s|%s|%s|%s| at %d",
           r.zone, r.net, r.node, r.hub, r.callCost, r.userCost, r.flags, r.modemType,
           r.baudRate, r.sysopName, r.systemName, r.phone, r.location, r.password,
           r.datOffset);
  return buf;
}

NodeRecord Node(uint16_t zone, uint16_t net, uint16_t node, const std::string& sysop) {
  NodeRecord r;
  r.zone = zone;
  r.net = net;
  r.node = node;
  snprintf(r.sysopName, sizeof r.sysopName, "%s", sysop.c_str());
  snprintf(r.systemName, sizeof r.systemName, "%s's BBS", sysop.c_str());
  snprintf(r.phone, sizeof r.phone, "1-555-0100");
  snprintf(r.location, sizeof r.location, "Testville");
  r.baudRate = 9600;
  return r;
}

}  // namespace vnk::test
