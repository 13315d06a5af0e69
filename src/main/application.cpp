#include "main/application.h"

#include <iostream>

#include "platform/failure.h"

namespace bluefern {
namespace {

// A failure that comes back at every restart must not restart without end.
constexpr int kMaxFailedRestarts = 3;

}  // namespace

Application::Application(Platform& platform)
    : platform_(platform),
      screen_(platform),
      book_(platform.FileSystem()),
      list_(platform.Screen(), book_),
      editor_(platform, screen_),
      ws_{platform, platform.Screen(), screen_, book_, list_, editor_},
      loop_(ws_) {}

int Application::Run() {
  int failedRestarts = 0;
  bool restarting = false;
  for (;;) {
    bool reachedLoop = false;
    try {
      MainSequence(reachedLoop);
      return 0;
    } catch (const QuitRequested&) {
      try {
        EndAsEsc();
      } catch (const PlatformFailure& failure) {
        platform_.FileSystem().CloseAll();
        std::cerr << "bluefern: " << failure.what() << "\n";
        return 1;
      }
      return 0;
    } catch (const PlatformFailure& failure) {
      platform_.FileSystem().CloseAll();
      ws_.FailureFlag = 1;
      if (reachedLoop) {
        failedRestarts = 0;
      } else if (restarting && ++failedRestarts >= kMaxFailedRestarts) {
        std::cerr << "bluefern: " << failure.what() << " (failed again after " << kMaxFailedRestarts
                  << " restarts; stopping)\n";
        return 1;
      }
      // The screen shows no words for a failure; standard error is where a user looks.
      std::cerr << "bluefern: " << failure.what() << " (restarting)\n";
      restarting = true;
    }
  }
}

void Application::MainSequence(bool& reachedLoop) {
  ws_.MousePresent = platform_.MouseReset();
  ExitFlag = 0;
  platform_.SetGraphicsMode();
  screen_.DrawFrame();
  screen_.DrawListPanel();
  screen_.DrawButtons();
  screen_.DrawDateLine();
  do {
    std::string now = platform_.TimeString();
    if (now != lastTimeSeen_) {
      lastTimeSeen_ = now;
      std::string clockText;
      screen_.ClockRefresh(clockText);
    }
    ws_.ReopenPhoneBook(state_);
    list_.DrawList(state_.SelRow, state_.PageCount);
    reachedLoop = true;
    loop_.Run(state_, ExitFlag);
    book_.TruncatePhoneBook(state_.RecordCount);
  } while (ExitFlag != 1);
  platform_.FileSystem().CloseAll();
}

void Application::EndAsEsc() {
  if (book_.IsOpen()) book_.TruncatePhoneBook(state_.RecordCount);
  platform_.FileSystem().CloseAll();
}

}  // namespace bluefern
