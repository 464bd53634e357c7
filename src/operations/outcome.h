// What an operation did, for whoever asked for it: the one answer every
// operation of this layer gives.
//
//   - Per entry of the request (`entries`, by the entry's place in the
//     request) and per node (`nodes`): done, busy (the mailer or another
//     program holds the node's flag), failed (with the file, the file
//     operation and the system's reason), or skipped (nothing to do, or
//     refused before anything was changed).  An entry's outcome also says
//     how the entry itself changed (renamed, re-addressed, removed), so that
//     a list of the outbound can be brought in step without reading it
//     again.
//   - The notices: what the operator is to be told, in order, each a
//     message of the message table with its title and severity, and the
//     failed file operation it reports when there is one.  The dialog that
//     ran the operation shows them as boxes (ui/outcome_shown.h); a script
//     prints them.
//   - The follow-up: what a list of the outbound must do now (repaint the
//     rows changed in place, or read the outbound again, at a node).
//
// An operation shows nothing, takes no user interface and holds no busy
// flag when it returns; whatever it has to ask while it runs it asks
// through core/questions.h, never while it holds a flag.
#ifndef VNK_OPERATIONS_OUTCOME_H_
#define VNK_OPERATIONS_OUTCOME_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/file_failure.h"
#include "core/net_address.h"

namespace vnk {

enum class ItemStatus : uint8_t {
  kDone,
  kBusy,     // the node's flag is another program's: nothing was changed
  kFailed,   // `failure` (when a file operation failed) says why; nothing was changed
  kSkipped,  // refused or declined before anything was changed, or nothing to do
};

// How a notice is to be shown.
enum class Severity : uint8_t {
  kPlain,        // no icon
  kError,
  kWarning,
  kInformation,
};

struct Notice {
  int message = 0;            // MSG_* of the message table
  int title = 0;              // IDS_* of its title; 0: the default title
  // When set: the title names this node ("<title> - <node>").
  std::string titleNode;
  Severity severity = Severity::kError;
  // Lines shown after the message (the nodes that got nothing, ...).
  std::string detail;
  // The file operation the notice reports, named with the system's reason.
  std::optional<FileFailure> failure;
};

// What happened to one entry of a request.
struct EntryOutcome {
  enum class Change : uint8_t {
    kNone,
    kRenamed,      // `name` and `typeWord` are its new name and type
    kReAddressed,  // `name`, `address` and `pointDir` are new; its lines take the address
    kRemoved,      // gone from disk (a line: from its list); a file's lines go with it
  };

  size_t entry = 0;  // its place in the request
  ItemStatus status = ItemStatus::kSkipped;
  Change change = Change::kNone;
  std::string name;
  uint32_t typeWord = 0;
  NetAddress address;
  std::string pointDir;
  std::optional<FileFailure> failure;
};

// What happened at one node of a request.
struct NodeOutcome {
  NetAddress node;
  ItemStatus status = ItemStatus::kSkipped;
  std::optional<FileFailure> failure;
};

// What a list of the outbound must do.
struct FollowUp {
  enum class Kind : uint8_t { kNone, kRepaint, kRescan };
  Kind kind = Kind::kNone;
  std::optional<NetAddress> node;  // kRescan: the node whose first row is picked

  // Both in one: the larger kind, the first node given.
  void And(Kind k, std::optional<NetAddress> at = std::nullopt) {
    if (k > kind) kind = k;
    if (!node) node = at;
  }
};

struct Outcome {
  std::vector<EntryOutcome> entries;
  std::vector<NodeOutcome> nodes;
  std::vector<Notice> notices;
  FollowUp followUp;

  Notice& Tell(int message, int title, Severity severity = Severity::kError) {
    Notice n;
    n.message = message;
    n.title = title;
    n.severity = severity;
    notices.push_back(std::move(n));
    return notices.back();
  }
  // A new outcome for entry `index` of the request.
  EntryOutcome& AddEntry(size_t index, ItemStatus status);
  // The outcome of `node` (added when the outcome has none yet).
  NodeOutcome& Node(const NetAddress& node);
};

}  // namespace vnk

#endif  // VNK_OPERATIONS_OUTCOME_H_
