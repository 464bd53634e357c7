// What a nodelist lookup or read comes to.  Lookups show nothing: they give
// a NodelistResult, and the caller decides whether and how to tell the
// operator (NodelistProblemText and ReportNodelistProblem in
// nodelist/nodelist_problem.h).
//
// A problem of the nodelist is never passed off as an answer: an index
// that cannot be read, is locked for a change or is damaged is a status of
// its own, never "not listed" (and never "listed").
#ifndef VNK_NODELIST_NODELIST_STATUS_H_
#define VNK_NODELIST_NODELIST_STATUS_H_

#include <cstdint>

namespace vnk {

enum class NodelistStatus {
  kListed,          // found: `reference` holds the data reference; a record was read
  kNotListed,       // no such entry; for NextNodeRecord: the walk is over
  kNoIndex,         // the index cannot be opened: missing, unreadable, not an index this engine reads
  kIndexBusy,       // another program holds the index locked while it changes it
  kDamaged,         // the engine failed while reading the index (engineCode at engineSite),
                    // or an entry led to a record its key does not name (recordMismatch)
  kNoEngine,        // the index engine could not be set up (engineCode at engineSite)
  kNoDataFile,      // NODEX.DAT cannot be opened
  kDataSeekFailed,  // seeking in NODEX.DAT failed
  kDataReadFailed,  // reading NODEX.DAT failed, or the record's fixed part is cut off
  kForeignFile,     // what stands under the name of a file of this program beside the
                    // nodelist (`file`) is none of ours: a link, say (own_file.h)
  kInstallUnfinished,  // a compile's install that was cut off could be neither finished
                       // nor undone (install.h)
};

// The index a result is about: the texts name it.
enum class NodelistIndex {
  kAddress,  // NODEX.NDX
  kSysop,    // SYSOP.NDX
};

struct NodelistResult {
  NodelistStatus status = NodelistStatus::kNotListed;
  NodelistIndex index = NodelistIndex::kAddress;
  int32_t reference = -1;   // kListed: the data reference (0 is a valid offset)
  int16_t engineCode = 0;   // kDamaged, kNoEngine: IndexErrorCode
  int16_t engineSite = 0;   // kDamaged, kNoEngine: IndexErrorSite
  const char* file = nullptr;  // kForeignFile: the name it stands under
  // kDamaged: an entry led to a record its key does not name (another
  // node's record), no failure of the engine.
  bool recordMismatch = false;
  // A cursor's kListed: the record read is laid out exactly as this program
  // lays it out, so that storing what was read changes nothing of it
  // (DatRecordStorable).  A record other software wrote otherwise is shown
  // but not written back.
  bool storable = true;

  bool listed() const { return status == NodelistStatus::kListed; }
  // Neither listed nor simply not listed: something the operator must be told of.
  bool problem() const {
    return status != NodelistStatus::kListed && status != NodelistStatus::kNotListed;
  }
};

}  // namespace vnk

#endif  // VNK_NODELIST_NODELIST_STATUS_H_
