// Changes of the outbound that take more than one file operation, made so
// that a crash at any point (a kill, a power cut, a full disk) leaves
// exactly one of two states once the next run has looked: the objects as
// they were, or as the change leaves them.  Never the source's messages or
// lines in two files (sent twice), never in none (lost).
//
//   JoinFiles     a merge: the source's messages or lines joined into an
//                 existing target, the source gone (operations/flavor.h, and
//                 a re-address onto an existing file).
//   MoveRewritten a re-address that also rewrites the file (a packet whose
//                 header gets the new destination): the old name gone, the
//                 new name holding the new bytes.
//
// The way: the change first writes its journal, ".vornak-journal" in the
// outbound shown (one fixed name, so that a run finds it with one look and
// no directory listing; written whole or not at all), naming every file it
// will touch, the busy flags it holds and what the result must be.  Then it
// takes the source out of the mailer's sight by renaming it to a hidden
// name beside it (".vornak-hidden.<name>": a name that starts with "." is
// no outbound object to a mailer, a tosser or a scan, and it is not one of
// the rewrites' temporaries that a clean-up removes).  Only then is the
// result put in place, with one atomic step (the target's atomic rewrite,
// or the rename of a complete hidden copy, ".vornak-staged.<name>", to the
// new name, which never replaces).  Last the hidden source and the journal
// are removed.
//
// A run that finds a journal (RecoverUnfinished: at start, when another
// zone's outbound is shown, before every merge and re-address) finishes or
// undoes the change from what is on disk, under the same busy flags:
//   - merge: the hidden source is removed when the target holds exactly
//     the joined bytes (their size and hash are in the journal), else it
//     gets its old name back;
//   - move: while the staged copy exists the new name was never given, so
//     the copy is removed and the hidden source gets its old name back;
//     once it is gone the new file is in place and the hidden source is
//     removed.
// Each of these steps can be cut short and done again.
//
// Why this is safe beside a running mailer: every step happens while the
// change (or the run that finishes it) holds the busy flags of the nodes
// concerned, so the mailer does not send or change their files meanwhile;
// and after a crash, the mailer never sees a state it could send twice:
// the hidden source is no object to it, and both the target's rewrite and
// the staged copy's rename are atomic.  The flags a killed run left hold
// its process id: the next run takes them over when the journal names them
// and that process is gone; a flag of anyone else's keeps the change
// waiting until the node is free (MSG_CHANGE_WAITS).  A journal whose
// process still runs is another instance's change under way and is left
// alone.
#ifndef VNK_OPERATIONS_CHANGE_JOURNAL_H_
#define VNK_OPERATIONS_CHANGE_JOURNAL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_failure.h"
#include "operations/operation_context.h"
#include "operations/outcome.h"

namespace vnk {

class NodeLock;

inline constexpr std::string_view CHANGE_JOURNAL_NAME = ".vornak-journal";
inline constexpr std::string_view CHANGE_HIDDEN_PREFIX = ".vornak-hidden.";
inline constexpr std::string_view CHANGE_STAGED_PREFIX = ".vornak-staged.";

enum class ChangeKind : uint8_t { kMerge, kMove };

// What a journal holds: a few lines of text, "<key> <value>", each value
// with "\\" and line ends escaped ("\\\\", "\\n"):
//   vornak-journal 1
//   kind merge | move
//   process <id of the run that wrote it>
//   flag <path>  and  flag-bytes <what that run wrote into it>   (per flag)
//   source <path>   hidden <path>   target <path>   staged <path>  (move)
//   size <bytes>  hash <FNV-1a 64, 16 hex digits>   (merge: the joined target)
struct ChangeRecord {
  struct Flag {
    std::string path;
    std::string bytes;
  };
  ChangeKind kind = ChangeKind::kMerge;
  int64_t process = 0;
  std::vector<Flag> flags;
  std::string source;
  std::string hidden;
  std::string target;
  std::string staged;
  uint64_t size = 0;
  uint64_t hash = 0;
};

std::string EncodeChangeRecord(const ChangeRecord& record);
// False when `text` is no journal of this form.
bool DecodeChangeRecord(std::string_view text, ChangeRecord* record);
// FNV-1a, 64 bits.
uint64_t ChangeHash(std::string_view bytes);

// What JoinFiles and MoveRewritten did.
struct ChangeResult {
  bool done = false;     // the new state is in place (any leftover is the journal's to remove)
  bool pending = false;  // refused: another change's journal is there (nothing changed)
  // The file operation that failed, when one did.
  std::optional<FileFailure> failure;
  // Neither state could be put back after the failure: the journal stays,
  // and the next run finishes or undoes the change.
  bool unfinished = false;
};

// Joins: `source` leaves, `target` holds `joined` (its old bytes and the
// source's messages or lines).  A source or target that is a symbolic link
// is refused before anything is done (the failure kLink, naming it).
// REQUIRES: `lock` holds the flags of both files' nodes; `joined` differs
// from the target's bytes.
ChangeResult JoinFiles(const OperationContext& context, const NodeLock& lock,
                       const std::string& source, const std::string& target,
                       std::string_view joined);
// Moves `source` to the new path `target` (which must not exist, in any
// letter case) with `bytes` as its contents; links are refused as by
// JoinFiles.  REQUIRES: as JoinFiles.
ChangeResult MoveRewritten(const OperationContext& context, const NodeLock& lock,
                           const std::string& source, const std::string& target,
                           std::string_view bytes);

enum class Recovery : uint8_t {
  kNone,      // no journal
  kRecovered, // finished or undone; the journal is gone
  kPending,   // left: its run still works, or a node is busy (told), or a step failed (told)
};

// Finishes or undoes the change the journal of the outbound shown names,
// telling the operator what it did (MSG_CHANGE_FINISHED, MSG_CHANGE_UNDONE,
// information) or why it could not (MSG_CHANGE_WAITS, MSG_CHANGE_NOT_
// FINISHED with the failure), title IDS_UNFINISHED_TITLE; a change it
// finds undone already, or never begun, is removed silently.
Recovery RecoverUnfinished(const OperationContext& context, Outcome* outcome);

}  // namespace vnk

#endif  // VNK_OPERATIONS_CHANGE_JOURNAL_H_
