#include "nodelist/lookup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/address.h"
#include "core/context.h"
#include "core/messages.h"
#include "nodelist/nodelist_keys.h"
#include "nodelist/nodelist_problem.h"
#include "platform/file_system.h"
#include "platform/ui.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

// What differs between the two kinds of cursor.
struct CursorKind {
  const char* indexName;
  IndexCompare compare;
  const char* openFailed;
  const char* notFound;
};

constexpr CursorKind kAddressCursor = {NODEX_NDX, AddressKeyCompare,
                                       "Open of the nodelist index failed",
                                       "Desired Zone:Net not found"};
constexpr CursorKind kSysopCursor = {SYSOP_NDX, SysopKeyCompare,
                                     "Open of the SysOp index failed", "SysOp not found"};

// Ends the engine after a failed open; the results are of no further use.
void EndEngine(IndexHandle* handle) {
  if (handle != nullptr) (void)IndexClose(handle);
  (void)IndexTerminate();
}

std::unique_ptr<NodelistCursor> OpenCursor(Context& context, const CursorKind& kind,
                                           const uint8_t* key, uint16_t keyLength,
                                           NodeRecord* out) {
  keyLength = std::min<uint16_t>(keyLength, NODE_CURSOR_KEY_SIZE);
  const std::string dir = context.NodelistDir();
  const std::string indexPath = NodelistPath(context.fs, dir, kind.indexName);
  const std::string datPath = NodelistPath(context.fs, dir, NODEX_DAT);
  Ui& ui = context.ui;

  if (IndexInit(0, 0) != INDEX_OK) return nullptr;
  IndexHandle* handle = IndexOpen(indexPath.c_str(), kind.compare);
  if (handle == nullptr) {
    ReportNodelistProblem(ui, kind.openFailed);
    EndEngine(nullptr);
    return nullptr;
  }
  int32_t reference = 0;
  if (IndexFind(handle, key, int16_t(keyLength), &reference) != INDEX_FOUND) {
    ReportNodelistProblem(ui, kind.notFound);
    EndEngine(handle);
    return nullptr;
  }
  std::unique_ptr<File> dat = context.fs.Open(datPath, OpenMode::kRead, Sharing::kDenyNone);
  if (!dat) {
    ReportNodelistProblem(ui, "Open of the Nodelist .DAT failed");
    EndEngine(handle);
    return nullptr;
  }

  auto cursor = std::make_unique<NodelistCursor>();
  cursor->ui = &ui;
  cursor->index = handle;
  cursor->dataFile = std::move(dat);
  cursor->reference = reference;
  cursor->compare = kind.compare;
  cursor->keyLength = keyLength;
  if (keyLength > 0) memcpy(cursor->key, key, keyLength);
  if (!ReadNodeRecord(ui, cursor->dataFile.get(), reference, out)) {
    CloseNodeCursor(std::move(cursor));
    return nullptr;
  }
  return cursor;
}

}  // namespace

int32_t FindNodeAddress(Context& context, const std::string& nodelistDir,
                        const NetAddress& address) {
  const std::string path = NodelistPath(context.fs, nodelistDir, NODEX_NDX);
  if (IndexInit(0, 0) != INDEX_OK) return 0;
  IndexHandle* handle = IndexOpen(path.c_str(), AddressKeyCompare);
  int32_t result = FIND_NODE_NOT_LISTED;
  if (handle == nullptr) {
    ReportNodelistProblem(context.ui, "Open of the nodelist index failed");
    result = FIND_NODE_NO_INDEX;
  } else {
    AddressKey key = MakeAddressKey(address.zone, address.net, address.node);
    int32_t reference = 0;
    if (IndexFind(handle, key.data(), ADDRESS_KEY_LENGTH, &reference) == INDEX_FOUND)
      result = reference;
  }
  EndEngine(handle);
  return result;
}

bool CheckOperatorAddress(Context& context, const ConfigRecord& config, std::string_view text,
                          NetAddress* address) {
  if (!ParseAddress(text, address)) {
    ShowMessage(context, HWND_DESKTOP, nullptr, MSG_INVALID_NODE, MB_ERROR);
    return false;
  }
  if (address->zone == 0) address->zone = config.ownAddress.zone;
  int32_t found = FindNodeAddress(context, ConfigText(config.nodelistDir), *address);
  if (found >= 0) return true;
  int id = found == FIND_NODE_NO_INDEX ? MSG_KEEP_NODE : MSG_NODE_NOT_FOUND_KEEP;
  return ShowMessage(context, HWND_DESKTOP, nullptr, id, MB_YESNO | MB_ICONQUESTION) ==
         MBID_YES;
}

NodelistCursor::~NodelistCursor() {
  dataFile.reset();
  if (index != nullptr) EndEngine(index);
}

std::unique_ptr<NodelistCursor> OpenAddressCursor(Context& context, const uint8_t* key,
                                                  uint16_t keyLength, NodeRecord* out) {
  return OpenCursor(context, kAddressCursor, key, keyLength, out);
}

std::unique_ptr<NodelistCursor> OpenSysopCursor(Context& context, std::string_view name,
                                                NodeRecord* out) {
  std::string key = MakeSysopKey(name);
  return OpenCursor(context, kSysopCursor, reinterpret_cast<const uint8_t*>(key.data()),
                    uint16_t(std::min(key.size(), NODE_CURSOR_KEY_SIZE)), out);
}

bool NextNodeRecord(NodelistCursor* cursor, NodeRecord* out) {
  if (IndexNext(cursor->index, &cursor->reference) != INDEX_OK) return false;
  uint8_t stored[NODE_CURSOR_KEY_SIZE] = {};
  int16_t storedLength = 0;
  if (IndexGetKey(cursor->index, stored, int16_t(sizeof stored)) != INDEX_OK ||
      IndexGetKeyLength(cursor->index, &storedLength) != INDEX_OK)
    return false;
  storedLength = std::clamp<int16_t>(storedLength, 0, int16_t(sizeof stored));
  if (cursor->compare(cursor->key, int16_t(cursor->keyLength), stored, storedLength) != 0)
    return false;
  return ReadNodeRecord(*cursor->ui, cursor->dataFile.get(), cursor->reference, out);
}

void CloseNodeCursor(std::unique_ptr<NodelistCursor> cursor) { cursor.reset(); }

}  // namespace vnk
