// The questions an operation may have to put to whoever asked for it while
// it runs, and the small interface through which it asks.  A dialog
// answers through a message box; a script answers from what it was told
// beforehand (FixedAnswers).  An operation asks only while it holds no busy
// flag, so that the mailer may work on the node while the question waits.
#ifndef VNK_CORE_QUESTIONS_H_
#define VNK_CORE_QUESTIONS_H_

#include <map>
#include <string>
#include <vector>

namespace vnk {

enum class Question {
  // A flavor change found a file of the new name: join the entry into it?
  kMergeIntoExisting,
  // A re-address found a file of the new name: join the entry into it?
  kMergeReAddressed,
  // The sysop name of a node being stored is in SYSOP.NDX already for
  // another record: give it an entry all the same?
  kAddDuplicateSysop,
  // Every busy flag of a node an action needs is stale (outbound/
  // busy_flag.h): remove them and go on?  `about` names each flag and why.
  kRemoveStaleFlag,
};

class Questions {
 public:
  virtual ~Questions() = default;
  // True for Yes.
  virtual bool Ask(Question question) = 0;
  // The same for a question about something the operator must be shown
  // (`about`, one line for each thing); the default asks without it.
  virtual bool AskAbout(Question question, const std::string& about) {
    (void)about;
    return Ask(question);
  }
};

// Answers given in advance: the one set for a question, else `otherwise`.
class FixedAnswers : public Questions {
 public:
  explicit FixedAnswers(bool otherwise = false) : otherwise_(otherwise) {}
  FixedAnswers& Set(Question question, bool yes) {
    answers_[question] = yes;
    return *this;
  }
  bool Ask(Question question) override {
    ++asked_;
    auto it = answers_.find(question);
    return it != answers_.end() ? it->second : otherwise_;
  }
  bool AskAbout(Question question, const std::string& about) override {
    abouts_.push_back(about);
    return Ask(question);
  }
  // How many questions were asked.
  int asked() const { return asked_; }
  // What the questions asked with AskAbout were about, in order.
  const std::vector<std::string>& abouts() const { return abouts_; }

 private:
  std::map<Question, bool> answers_;
  bool otherwise_;
  int asked_ = 0;
  std::vector<std::string> abouts_;
};

}  // namespace vnk

#endif  // VNK_CORE_QUESTIONS_H_
