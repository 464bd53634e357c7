// The dialogs of the networks (core/network.h), opened from the
// configuration dialog's networks list:
//
//   2450 DialogNetwork       "VNK Add Network" / "VNK Change Network": one
//                            network's name, other names, own addresses
//                            (the first the main one), main outbound,
//                            default zone and nodelist directory;
//   2460 DialogBinkdImport   "Read from binkd.cfg": reads the mailer's
//                            configuration (core/binkd_config.h) and shows
//                            what it found and what it did not take; OK
//                            takes the networks found.
//
// Both edit a copy the configuration dialog holds; nothing is saved before
// its OK.
#ifndef VNK_UI_NETWORK_DIALOG_H_
#define VNK_UI_NETWORK_DIALOG_H_

#include <cstddef>
#include <string>
#include <vector>

#include "core/binkd_config.h"
#include "core/network.h"
#include "platform/ui.h"

namespace vnk {

struct Program;

// Edits network `index` of `*networks` (complete networks; SIZE_MAX adds
// one at the end).  OK takes the fields only when they make a network
// every rule holds for (NetworkProblem), its main outbound exists, its
// nodelist directory exists when one is given (the first network must
// have one), and its main address, when new, passes the address check
// against that nodelist; each refusal is a box naming what is wrong, the
// dialog stays open.
class DialogNetwork : public DialogProcedure {
 public:
  DialogNetwork(Program& program, std::vector<Network>* networks, size_t index)
      : program_(program), networks_(networks), index_(index) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;

 private:
  void Init(Dialog& dialog);
  void Ok(Dialog& dialog);
  // A box naming what is wrong, the focus on `field`.
  void Refuse(Dialog& dialog, int message, const std::string& what, int field);

  Program& program_;
  std::vector<Network>* networks_;
  size_t index_;
};

// Reads the file in 2461 on "Read" (and on OK when the file was changed
// since), shows every line BinkdFoundLines gives in 2463; OK with networks
// found ends with DID_OK and `result` the networks to take
// (ImportedNetworks of `configured`).
class DialogBinkdImport : public DialogProcedure {
 public:
  DialogBinkdImport(Program& program, const std::vector<Network>& configured, size_t current)
      : program_(program), configured_(configured), current_(current) {}
  bool Handle(Dialog& dialog, const DialogEvent& event) override;
  const NetworkSet& result() const { return result_; }

 private:
  void Read(Dialog& dialog);
  void Ok(Dialog& dialog);

  Program& program_;
  const std::vector<Network>& configured_;
  size_t current_;
  std::string readPath_;  // the file last read, as typed
  BinkdConfig found_;
  NetworkSet result_;
};

// The line of a network in the configuration dialog's list.
std::string NetworkRowText(const Network& network);

}  // namespace vnk

#endif  // VNK_UI_NETWORK_DIALOG_H_
