/*
 * Routes message boxes, status panels and event pumping to whichever Desktop is installed, and
 * falls back to a silent one when none is. It also supplies the base-class defaults for the UTF-16
 * and withdrawable boxes, both of which end in ShowMessageBox.
 */
#include "platform/desktop.h"

#include <atomic>

#include "platform/code_page_codec.h"

namespace {

// Used until a real or scripted desktop is installed: a program without a
// window cannot ask anybody, so boxes report that they could not be shown.
class SilentDesktop final : public Desktop {
 public:
  int ShowMessageBox(std::string_view, std::string_view, int, std::int64_t) override {
    return kBoxResultNone;
  }
  void SetStatusPanel(int, std::string_view) override {}
  void SetStatusPanelUtf16(int, std::string_view) override {}
  int OpenTarget(std::string_view) override { return 2; }
  bool IsUiThread() const override { return false; }
  void PumpEvents() override {}
  bool PumpEventsFor(std::int64_t ms, const StopCondition& stop) override {
    return GetClock().SleepFor(ms, stop);
  }
};

// GetDesktop returns this fallback whenever nothing is installed. The pointer is atomic so any
// thread can read the installed desktop while InstallDesktop swaps it; the acquire load pairs with
// the exchange.
SilentDesktop s_silentDesktop;
std::atomic<Desktop*> s_installedDesktop{nullptr};

}  // namespace

std::u16string DesktopUtf16Units(std::string_view utf16Bytes) {
  std::u16string units = LeBytesToUtf16(utf16Bytes);
  const size_t nul = units.find(u'\0');
  if (nul != std::u16string::npos)
    units.resize(nul);
  return units;
}

int Desktop::ShowMessageBoxUtf16(std::string_view caption, std::string_view utf16Bytes, int type,
                                 std::int64_t timeoutMs) {
  return ShowMessageBox(caption, EncodeFromUtf16(DesktopUtf16Units(utf16Bytes), kCodePageLocal),
                        type, timeoutMs);
}

int Desktop::ShowWithdrawableMessageBox(std::string_view caption, std::string_view text, bool utf16,
                                        int type, std::int64_t timeoutMs,
                                        const StopCondition& withdrawn) {
  // An empty StopCondition means the box can never be withdrawn, so it is tested before being
  // called. A question already withdrawn never opens.
  if (withdrawn && withdrawn())
    return ClosedBoxAnswer(type);
  return utf16 ? ShowMessageBoxUtf16(caption, text, type, timeoutMs)
               : ShowMessageBox(caption, text, type, timeoutMs);
}

int ClosedBoxAnswer(int type) {
  // Only the low four bits, the button set, choose the answer, so icon bits are ignored. For
  // example, kBoxYesNo plus kBoxIconQuestion is 36, and 36 & 0xF is 4, which gives kBoxResultNo.
  switch (type & 0xF) {
    case 1:
    case 3:
    case 5:
      return 2;
    case 2:
      return 3;
    case kBoxYesNo:
      return kBoxResultNo;
    default:
      return kBoxResultOk;
  }
}

Desktop& GetDesktop() {
  Desktop* desktop = s_installedDesktop.load(std::memory_order_acquire);
  return desktop ? *desktop : s_silentDesktop;
}

Desktop* InstallDesktop(Desktop* desktop) {
  return s_installedDesktop.exchange(desktop, std::memory_order_acq_rel);
}

int ShowPlainMessageBox(std::string_view text, int type, std::string_view caption) {
  return GetDesktop().ShowMessageBox(caption, text, type, 0);
}
