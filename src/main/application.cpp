#include "main/application.h"

#include "platform/failure.h"
#include "platform/standard_output.h"

namespace bluefern {
namespace {

// A failure that comes back every time must not restart without end: at start-up (the phone
// book can neither be opened nor created) or in the shortening at the end (a folder that has
// become read-only), a failure after three restarts in a row ends the program.
constexpr int kRestartsInARow = 3;

}  // namespace

Application::Application(Platform& platform, std::optional<Region> region)
    : platform_(platform),
      region_(std::move(region)),
      screen_(platform),
      book_(platform.FileSystem()),
      list_(platform.Screen(), book_),
      editor_(platform, screen_),
      ui_{platform, platform.Screen(), editor_, screen_},
      ws_{ui_, screen_, book_, list_, FailureFlag_, region_},
      loop_(ws_),
      ticker_(screen_) {
  // That the entries were paired again with their identities: said once, where the
  // program's other messages go.
  book_.SetNoteSink([](const std::string& note) { ErrorOutput() << "bluefern: " << note << "\n"; });
}

int Application::Run() {
  int startFailures = 0;
  int endFailures = 0;
  for (;;) {
    Stage stage = Stage::kStarting;
    try {
      MainSequence(stage);
      return 0;
    } catch (const QuitRequested&) {
      try {
        EndAsEsc();
      } catch (const PlatformFailure& failure) {
        platform_.FileSystem().CloseAll();
        ErrorOutput() << "bluefern: " << failure.what() << "\n";
        return 1;
      }
      return 0;
    } catch (const PlatformFailure& failure) {
      platform_.FileSystem().CloseAll();
      platform_.Printer().CloseQuietly();
      FailureFlag_ = 1;
      int& inARow = stage == Stage::kEnding ? endFailures : startFailures;
      if (stage == Stage::kInLoop) {
        startFailures = 0;
      } else if (++inARow > kRestartsInARow) {
        ErrorOutput() << "bluefern: " << failure.what() << " (failed again after "
                      << kRestartsInARow << " restarts; stopping)\n";
        return 1;
      }
      // The screen shows no words for a failure; standard error is where a user looks.
      ErrorOutput() << "bluefern: " << failure.what() << " (restarting)\n";
    }
  }
}

void Application::MainSequence(Stage& stage) {
  platform_.MouseReset();
  platform_.SetGraphicsMode();
  screen_.DrawFrame();
  screen_.DrawListPanel();
  screen_.DrawButtons();
  screen_.DrawDateLine();
  // A screen drawn afresh always shows the time, even when the restart came within the
  // second that the clock last showed.
  ticker_.Refresh(platform_);
  ticker_.Tick(platform_);
  ws_.ReopenPhoneBook(state_);
  list_.DrawList(state_.SelRow, state_.PageCount);
  stage = Stage::kInLoop;
  // The loop returns only after Esc, so the browser runs once per main sequence.
  loop_.Run(state_);
  stage = Stage::kEnding;
  book_.TruncatePhoneBook();
  platform_.FileSystem().CloseAll();
}

void Application::EndAsEsc() {
  if (book_.IsOpen()) book_.TruncatePhoneBook();
  platform_.FileSystem().CloseAll();
}

}  // namespace bluefern
