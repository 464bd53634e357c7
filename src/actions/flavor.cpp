/*
 * Carries out the commands on one outbound entry, and changes the flavor of a packet or attach
 * list by renaming its file to the new flavor's extension. Where that name is taken, the operator
 * may have the entry merged into the existing file: its content is added to the target, then the
 * source is erased, and the target's old bytes are put back if that erase fails. The two merge
 * functions hand over those bytes in targetBefore. RunEntryCommand picks the action for a command
 * and returns the reaction for the display.
 */
#include "actions/flavor.h"

#include "actions/entry_files.h"
#include "actions/erase.h"
#include "actions/node_lock.h"
#include "actions/poll_packet.h"
#include "actions/readdress.h"
#include "actions/unorphan.h"
#include "core/messages.h"
#include "outbound/list_text.h"
#include "outbound/outbound_entry.h"
#include "outbound/outbound_list.h"
#include "program/program.h"
#include "resources/string_table.h"
#include "resources/vnk_rc.h"

namespace vnk {

namespace {

const char* FlavorTitle() { return StringResource(IDS_FLAVOR_ERROR_TITLE); }
const char* MergeTitle() { return StringResource(IDS_MERGE_ERROR_TITLE); }

bool MergeError(Program& program, int message) {
  ShowMessage(program, HWND_DESKTOP, MergeTitle(), message, MB_OK | MB_ERROR);
  return false;
}

// The flavor a command gives, or -1 for a command that gives none.
int FlavorOfCommand(int command) {
  switch (command) {
    case IDM_CRASH: return FLAVOR_CRASH;
    case IDM_DIRECT: return FLAVOR_DIRECT;
    case IDM_HOLD: return FLAVOR_HOLD;
    case IDM_LEAVE: return FLAVOR_LEAVE;
    case IDM_NORMAL: return FLAVOR_NORMAL;
    default: return -1;
  }
}

// Reads one side of a merge: false after its message.
bool ReadSide(Program& program, const std::string& path, int openMessage, int readMessage,
              std::string* bytes) {
  switch (ReadWholeFile(program.fs, path, bytes)) {
    case ReadResult::kRead:
      return true;
    case ReadResult::kMissing:
    case ReadResult::kOpenFailed:
      return MergeError(program, openMessage);
    case ReadResult::kReadFailed:
      return MergeError(program, readMessage);
  }
  return false;
}

std::string PathOf(Program& program, const OutboundEntry& entry) {
  return OnDiskPath(program.fs, EntryDir(program, entry), entry.name);
}

}  // namespace

// Adds the source's messages to the target on disk; the source's file is left for the caller to
// erase. True with targetBefore empty means that there was nothing to move, true with a value that
// the target was rewritten.
bool MergePackets(Program& program, const OutboundEntry& target, const OutboundEntry& source,
                  std::optional<std::string>* targetBefore) {
  targetBefore->reset();
  std::string in;
  if (!ReadSide(program, PathOf(program, source), MSG_MERGE_INPUT_OPEN, MSG_MERGE_INPUT_READ, &in))
    return false;
  if (in.size() <= PKT_POLL_SIZE) return true;  // no message to move
  if (!EndsAsPacket(in)) return MergeError(program, MSG_MERGE_INPUT_DAMAGED);
  const std::string targetPath = PathOf(program, target);
  std::string out;
  if (!ReadSide(program, targetPath, MSG_MERGE_OUTPUT_OPEN, MSG_MERGE_OUTPUT_READ, &out))
    return false;
  // The cut below takes PKT_END_SIZE from out.size(), which would wrap round for a target shorter
  // than that.
  if (!EndsAsPacket(out)) return MergeError(program, MSG_MERGE_OUTPUT_DAMAGED);

  // The target up to its closing word, then the source's messages and its
  // closing word.
  std::string merged(out, 0, out.size() - PKT_END_SIZE);
  // One closing word and one header drop out: merged gets out.size() - PKT_END_SIZE + in.size() -
  // PKT_HEADER_SIZE bytes.
  merged.append(in, PKT_HEADER_SIZE, std::string::npos);
  if (!program.fs.ReplaceContents(targetPath, merged))
    return MergeError(program, MSG_MERGE_WRITE_FAILED);
  *targetBefore = std::move(out);
  return true;
}

bool MergeAttachLists(Program& program, const OutboundEntry& target, const OutboundEntry& source,
                      std::optional<std::string>* targetBefore) {
  targetBefore->reset();
  const std::string targetPath = PathOf(program, target);
  std::string out, in;
  if (!ReadSide(program, targetPath, MSG_MERGE_OUTPUT_OPEN, MSG_MERGE_OUTPUT_READ, &out))
    return false;
  if (!ReadSide(program, PathOf(program, source), MSG_MERGE_INPUT_OPEN, MSG_MERGE_INPUT_READ, &in))
    return false;
  in.resize(SplitListText(in).textEnd);  // what follows an end-of-file mark is no line
  // Success with targetBefore still empty: MergeEntries goes on to erase the source and has
  // nothing to undo.
  if (in.empty()) return true;
  if (!program.fs.ReplaceContents(targetPath, AppendToListText(out, in)))
    return MergeError(program, MSG_MERGE_WRITE_FAILED);
  *targetBefore = std::move(out);
  return true;
}

// The caller holds the node's flag, since the source goes through EraseEntryHeld, which takes
// none. Both entries must be of one type, as packets and lists are joined in different ways.
Reaction MergeEntries(Program& program, OutboundEntry* target, OutboundEntry* source) {
  const uint32_t type = TypeBits(target->typeWord);
  if (type != TypeBits(source->typeWord) || (type != TYPE_PACKET && type != TYPE_ATTACH_LIST)) {
    ShowMessage(program, HWND_DESKTOP, StringResource(IDS_INTERNAL_ERROR_TITLE),
                MSG_MERGE_MISMATCH, MB_OK | MB_ERROR);
    return Reaction::None();
  }
  std::optional<std::string> before;
  bool merged = type == TYPE_PACKET ? MergePackets(program, *target, *source, &before)
                                    : MergeAttachLists(program, *target, *source, &before);
  if (!merged) return Reaction::None();
  const NetAddress node = target->address;
  EraseResult erased = EraseEntryHeld(program, source);
  if (erased.status == EraseStatus::kErased) return Reaction::Rescan(node);
  // The source stays: the target must not hold its messages twice over.
  if (before && !program.fs.ReplaceContents(PathOf(program, *target), *before)) {
    // The target could not be put back, so the node is scanned again to show what is on disk.
    ShowMessage(program, HWND_DESKTOP, MergeTitle(), MSG_MERGE_UNDO_FAILED, MB_OK | MB_ERROR);
    return Reaction::Rescan(node);
  }
  return erased.reaction;
}

Reaction ChangeFlavor(Program& program, int command, OutboundEntry* entry) {
  const uint32_t type = TypeBits(entry->typeWord);
  const int flavor = FlavorOfCommand(command);
  if (flavor < 0) return Reaction::None();
  if (type != TYPE_ATTACH_LIST && type != TYPE_PACKET) {
    ShowMessage(program, HWND_DESKTOP, FlavorTitle(), MSG_NOT_BUNDLE_OR_LIST, MB_OK | MB_ERROR);
    return Reaction::None();
  }
  // The test above has ruled out -1, which the cast would turn into a huge value.
  const char* extension = ExtensionForType(type | FlavorWord(uint32_t(flavor)));
  const std::string dir = EntryDir(program, *entry);
  const std::string oldName = OnDiskName(program.fs, dir, entry->name);
  // The name is split at its first dot, which belongs to the extension: "00010002.flo" with the
  // extension ".clo" gives "00010002.clo". A name without a dot is kept whole, since substr then
  // runs to the end, and the extension is added.
  const size_t dot = oldName.find('.');
  const std::string newName = oldName.substr(0, dot) + extension;
  if (dot != std::string::npos && EqualsNoCase(oldName.substr(dot), extension)) {
    ShowMessage(program, HWND_DESKTOP, FlavorTitle(), MSG_SAME_FLAVOR, MB_OK | MB_ERROR);
    return Reaction::None();
  }

  FsStatus st;
  {
    // The block ends the lock's life right after the rename: the flag must be free while the merge
    // question stands, and is taken anew for the merge.
    NodeLock lock(program, FlavorTitle());
    if (!lock.Take(EntryFlagDir(program, *entry), entry->address)) return Reaction::None();
    st = program.fs.Rename(JoinPath(dir, oldName), JoinPath(dir, newName));
  }
  if (st) {
    program.outboundList.SetName(entry, newName);
    program.outboundList.SetTypeWord(entry, ClassifyName(newName));
    return Reaction::Repaint();
  }
  // The new name is taken. A merge needs the entry of that file in the outbound list; if none
  // matches, the loop runs out and the rename is reported as failed, as for other errors.
  if (st.code() == FsCode::kExists) {
    for (OutboundEntry* x = program.outboundList.front(); x != nullptr; x = x->next) {
      if (x == entry || IsListedEntry(*x) || !EqualsNoCase(x->name, newName) ||
          !EqualsNoCase(x->pointDir, entry->pointDir))
        continue;  // another file, or one of the same name in another directory
      // The flag is not held while the operator decides: the mailer may
      // work on the node meanwhile.  The merge reads both files afresh.
      if (ShowMessage(program, HWND_DESKTOP, FlavorTitle(), MSG_MERGE_INTO,
                      MB_YESNO | MB_ICONQUESTION) != MBID_YES)
        return Reaction::None();
      NodeLock lock(program, FlavorTitle());
      if (!lock.Take(EntryFlagDir(program, *entry), entry->address)) return Reaction::None();
      // The existing file is the target and the chosen entry the source, so it is the chosen
      // entry's file that gets erased.
      return MergeEntries(program, x, entry);
    }
  }
  ShowMessage(program, HWND_DESKTOP, FlavorTitle(), MSG_RENAME_BUNDLE_FAILED, MB_OK | MB_ERROR);
  return Reaction::None();
}

Reaction RunEntryCommand(Program& program, int command, OutboundEntry* entry) {
  if (entry == nullptr) return Reaction::None();
  switch (command) {
    case IDM_READDRESS:
      return ReAddressEntry(program, entry);
    case IDM_CRASH:
    case IDM_DIRECT:
    case IDM_HOLD:
    case IDM_LEAVE:
    case IDM_NORMAL:
      return ChangeFlavor(program, command, entry);
    case IDM_ERASE:
      // A declined or failed erase needs no case of its own here, as the reaction already says
      // what to redraw.
      return EraseEntry(program, entry, /*confirm=*/true).reaction;
    case IDM_UNORPHAN:
      return UnOrphanEntry(program, entry);
    default:
      return Reaction::None();
  }
}

}  // namespace vnk
