// The user interface of a benchmark: every service idle, no box answered
// but with OK (each box's message id is kept, for the benchmark to refuse
// a run that showed one), over the list view the benchmark gives.
#ifndef VNK_BENCH_SUPPORT_IDLE_UI_H_
#define VNK_BENCH_SUPPORT_IDLE_UI_H_

#include <string>
#include <vector>

#include "platform/ui.h"

namespace vnk::bench {

class IdleUi : public Ui {
 public:
  explicit IdleUi(ListView& list) : list_(list) {}

  int MessageBox(Window, const std::string&, const std::string&, uint32_t, int id) override {
    boxes.push_back(id);
    return MBID_OK;
  }
  void Alarm() override {}
  void Beep(int, int) override {}
  ListView& List() override { return list_; }
  int RunDialog(Window, const DialogTemplate&, DialogProcedure&) override { return DID_ERROR; }
  bool ChooseFiles(Window, const FileChooserOptions&, std::vector<std::string>*) override {
    return false;
  }
  bool CreateHelp(const std::string&, const std::string&) override { return false; }
  int ShowHelp(HelpRequest, int) override { return 1; }
  void DestroyHelp() override {}
  bool CreateMainWindow(const MenuTemplate&, const AcceleratorTable&, MainWindowHandler&) override {
    return false;
  }
  bool MainWindowExists() const override { return false; }
  void SetFrameTitle(const std::string&) override {}
  WindowPos MaxFramePosition() override { return {}; }
  void PlaceFrame(const WindowPos&) override {}
  bool QueryFramePosition(WindowPos*) override { return false; }
  void SetCommandEnabled(int, bool) override {}
  void ShowPopupMenu(const MenuTemplate&, int) override {}
  void RunMessageLoop() override {}
  void PostQuit() override {}
  void DestroyMainWindow() override {}
  void AddAccelerators(const AcceleratorTable&) override {}
  void SetKeyHints(KeyHintLine, const std::vector<KeyHint>&) override {}
  void SetDirectoryWatch(DirectoryWatch*) override {}
  void StartTimer(int, int) override {}
  void StopTimer(int) override {}
  bool ModalOpen() const override { return false; }

  std::vector<int> boxes;

 private:
  ListView& list_;
};

}  // namespace vnk::bench

#endif  // VNK_BENCH_SUPPORT_IDLE_UI_H_
