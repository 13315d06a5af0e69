// The program over ssh localhost, as a user without a desktop reaches it: an sshd of the test's
// own (config, host key, port, 127.0.0.1 only, in a scratch folder) and the ssh client in a
// pseudo-terminal read by libvterm. The screen must be the headless one, keys must work, and a
// dropped connection must end the program as closing the window does.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "terminal_session.h"
#include "test_support.h"

namespace bluefern {
namespace {

namespace fs = std::filesystem;
using testing::Differences;
using testing::ReadBytes;
using testing::ScratchDirectory;
using testing::ScreenOfBytes;
using testing::TerminalSession;
using testing::WriteText;

constexpr int kShowMs = 15000;
const char* const kSshd = "/usr/sbin/sshd";

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

bool Accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

int Run(const std::string& command) { return std::system(command.c_str()); }

// An sshd on 127.0.0.1 that lets the test's own key in, for as long as the object lives.
class LocalSshd {
 public:
  explicit LocalSshd(const std::string& dir) : dir_(dir), port_(FreePort()) {
    Run("ssh-keygen -q -t ed25519 -N '' -f '" + dir + "/host_key'");
    Run("ssh-keygen -q -t ed25519 -N '' -f '" + dir + "/client_key'");
    fs::copy_file(dir + "/client_key.pub", dir + "/authorized_keys");
    WriteText(dir + "/sshd_config",
              "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1\nHostKey " + dir +
                  "/host_key\nPidFile " + dir + "/sshd.pid\nAuthorizedKeysFile " + dir +
                  "/authorized_keys\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                  "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
                  "AcceptEnv LANG\nLogLevel ERROR\n");
    // Run as root, sshd wants its privilege separation folder, which its service makes.
    if (geteuid() == 0) fs::create_directories("/run/sshd");
    pid_ = fork();
    if (pid_ == 0) {
      // Its log (which names every probe of the port as a closed connection) stays aside.
      int log = open((dir + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(log, STDERR_FILENO);
      execl(kSshd, kSshd, "-D", "-e", "-f", (dir + "/sshd_config").c_str(), nullptr);
      _exit(127);
    }
    for (int i = 0; i < 100 && !Accepts(port_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~LocalSshd() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Up() const { return Accepts(port_); }

  // The ssh command that runs remote in a terminal on this server.
  std::vector<std::string> Client(const std::string& remote) const {
    return {"/usr/bin/ssh", "-tt",
            "-p",           std::to_string(port_),
            "-i",           dir_ + "/client_key",
            "-o",           "StrictHostKeyChecking=no",
            "-o",           "UserKnownHostsFile=/dev/null",
            "-o",           "BatchMode=yes",
            "-o",           "LogLevel=ERROR",
            "-o",           "SendEnv=LANG",
            "127.0.0.1",    remote};
  }

 private:
  std::string dir_;
  int port_;
  pid_t pid_ = -1;
};

bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

TEST(TerminalOverSshTest, TheScreenKeysAndADroppedConnection) {
  if (access(kSshd, X_OK) != 0) {
    GTEST_SKIP() << "openssh-server is not installed (make deps installs it): no run over ssh";
  }
  ScratchDirectory scratch;
  const std::string top = scratch.Path();
  fs::create_directory("sshd");
  LocalSshd sshd(top + "/sshd");
  ASSERT_TRUE(sshd.Up()) << "the test's sshd did not start";

  // The headless cells of the main screen and of the record form, from the same phone book.
  testing::WritePhoneBook(3);
  ASSERT_EQ(testing::RunHeadless("key Up\nshot main.ans\nkey M\nshot more.ans\nkey Esc\n"
                                 "shot back.ans\nkey E\nkey Y\nshot erased.ans\n"),
            0);
  const std::vector<std::uint8_t> erased = ReadBytes("VEDIROZ.DAT");
  testing::WritePhoneBook(3);

  const std::string remote =
      "cd '" + top + "' && echo $$ > program.pid && exec '" BLUEFERN_BINARY "' --terminal";
  TerminalSession session(sshd.Client(remote), 30, 80, {"LANG=C.UTF-8"});
  auto clock = [](int row, int col) { return row == 2 && col >= 13 && col <= 67; };
  auto shows = [&](const char* shot) {
    testing::ShownScreen want = ScreenOfBytes(testing::ReadText(shot));
    bool same = session.WaitUntil(
        [&] { return Differences(want, session.Screen(), kTextColumns, clock).empty(); }, kShowMs);
    EXPECT_TRUE(same) << shot << " over ssh:\n"
                      << Differences(want, session.Screen(), kTextColumns, clock);
  };
  ASSERT_TRUE(session.WaitUntil([&] { return session.MouseMode() != 0; }, kShowMs))
      << session.Output();
  session.Key("Up");
  shows("main.ans");
  session.Key("M");
  shows("more.ans");
  // Each key once the screen shows what the one before did: an Esc followed too soon by a key
  // would reach the program as Alt and that key.
  session.Key("Esc");
  shows("back.ans");
  session.Key("E");
  session.Key("Y");
  shows("erased.ans");

  // The connection drops: the program gets SIGHUP and ends as closing the window does, with
  // the phone book shortened.
  pid_t program = std::stoi(testing::ReadText("program.pid"));
  ASSERT_TRUE(Alive(program));
  kill(session.Pid(), SIGKILL);
  for (int i = 0; i < 200 && Alive(program); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(Alive(program));
  EXPECT_EQ(ReadBytes("VEDIROZ.DAT"), erased);
}

}  // namespace
}  // namespace bluefern
