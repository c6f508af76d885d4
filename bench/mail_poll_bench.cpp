// The mail poll against a real dovecot on loopback: 100 letters fetched by the
// POP3 client and by a minimal reference client in the same run, and a poll of
// the same 100 letters imported end to end into the OIK emulator.
#include <benchmark/benchmark.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "core/platform/clock.h"
#include "core/platform/file_io.h"
#include "core/schedule/tit_address_table.h"
#include "core/settings/import_settings.h"
#include "core/startup_shutdown.h"
#include "core/workstation.h"
#include "gateway/gateway_control.h"
#include "gateway/gateway_station.h"
#include "gateway/mail/mail_poll.h"
#include "gateway/mail/pop3_client.h"
#include "quiet_operator.h"
#include "rounds.h"
#include "scratch.h"
#include "support/mail_servers.h"
#include "support/manual_timers.h"
#include "support/queued_main_thread.h"

namespace {

using trelvo::testing::DovecotServer;
// This count is used in three places: the letters put on the server, the RETR loop of the minimal
// client, and the per-letter rates.
constexpr int kLetters = 100;

// Today's layout text for objects 1 … 10, three series each, about 9 KB.
std::string LayoutLetter(int n) {
  const trelvo::DateTime today = trelvo::SystemClock().Now();
  // "%02d%02d%02d" yields six digits plus the terminator. For example, 15.03.2007 gives "150307".
  char date[8];
  std::snprintf(date, sizeof date, "%02d%02d%02d", today.day, today.month, today.year % 100);
  std::string text = "From: dispatch@example.org\nSubject: PPBR " + std::to_string(n) +
                     "\n\n//12355:x" + date + ":";
  for (int object = 1; object <= 10; ++object) {
    // Three series per object, for example "(1-1Z)", "(1)" and "(1-1Y)" for object 1.
    for (const char* suffix : {"-1Z", "", "-1Y"}) {
      text += "\n(" + std::to_string(object) + suffix + ")";
      // 48 values per series. For letter n = 1 they run 101.5, 102.5 … 148.5.
      for (int q = 0; q < 48; ++q) text += ":" + std::to_string(100 + n + q) + ".5";
    }
  }
  return text + "==\n";
}

DovecotServer& Server() {
  // The server is started and filled on the first call only. It lives on the heap so that main can
  // delete it explicitly at the end, after which Server() must not be called.
  static DovecotServer* server = [] {
    auto* s = new DovecotServer;
    for (int i = 1; i <= kLetters; ++i) s->AddLetter(LayoutLetter(i));
    return s;
  }();
  return *server;
}

// The reference: the same commands over a blocking socket, each letter read
// into one string up to the "." line, nothing checked beyond the status byte.
class MinimalClient {
 public:
  // No call's result is checked. The constructor ends by reading the server's greeting line.
  explicit MinimalClient(int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* a = nullptr;
    ::getaddrinfo("127.0.0.1", std::to_string(port).c_str(), &hints, &a);
    s_ = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    ::connect(s_, a->ai_addr, a->ai_addrlen);
    ::freeaddrinfo(a);
    Line();
  }
  ~MinimalClient() { ::close(s_); }
  // Line keeps receiving until the buffer holds a CRLF. For a multi-line reply, Fill goes on until
  // the text ends in CRLF "." CRLF, so the whole letter lands in one string.
  std::string Command(const std::string& line, bool multi = false) {
    const std::string bytes = line + "\r\n";
    ::send(s_, bytes.data(), bytes.size(), 0);
    std::string reply = Line();
    if (multi) {
      while (reply.size() < 5 || reply.compare(reply.size() - 5, 5, "\r\n.\r\n") != 0) Fill(reply);
    }
    return reply;
  }

 private:
  void Fill(std::string& out) {
    char buffer[65536];
    const ssize_t n = ::recv(s_, buffer, sizeof buffer, 0);
    // A closed connection or a receive error ends the whole run.
    if (n <= 0) std::abort();
    out.append(buffer, static_cast<size_t>(n));
  }
  std::string Line() {
    std::string out;
    while (out.find("\r\n") == std::string::npos) Fill(out);
    return out;
  }
  int s_;
};

int Port() {
  const std::string address = Server().Address();
  return std::stoi(address.substr(address.rfind(':') + 1));
}

void FetchWithPop3Client() {
  trelvo::Pop3Client client;
  client.Connect(Server().Address(), DovecotServer::kLogin, DovecotServer::kPassword);
  // The POP3 client loops over the count from STAT. The minimal client sends STAT but loops over
  // kLetters.
  const int n = client.Stat();
  for (int i = 1; i <= n; ++i) benchmark::DoNotOptimize(client.RetrieveText(i));
  client.Quit();
}

void FetchWithMinimalClient() {
  MinimalClient client(Port());
  client.Command(std::string("USER ") + DovecotServer::kLogin);
  client.Command(std::string("PASS ") + DovecotServer::kPassword);
  client.Command("STAT");
  for (int i = 1; i <= kLetters; ++i)
    benchmark::DoNotOptimize(client.Command("RETR " + std::to_string(i), true));
  client.Command("QUIT");
}

void BM_Pop3ClientFetch(benchmark::State& state) {
  for (auto _ : state) FetchWithPop3Client();
  // Items are iterations times 100, so the library reports rates per letter.
  state.SetItemsProcessed(state.iterations() * kLetters);
}
BENCHMARK(BM_Pop3ClientFetch)->Unit(benchmark::kMillisecond);

void BM_MinimalClientFetch(benchmark::State& state) {
  for (auto _ : state) FetchWithMinimalClient();
  state.SetItemsProcessed(state.iterations() * kLetters);
}
BENCHMARK(BM_MinimalClientFetch)->Unit(benchmark::kMillisecond);

// One poll of the 100 letters, each imported for object 1 (its other nine
// objects are not in the table), saved, sent into the emulator and exported.
void BM_PollEndToEnd(benchmark::State& state) {
  const trelvo::bench::ScratchDirectory scratch("trelvo-mail-bench");
  const std::string dir = scratch / "";
  trelvo::SystemClock clock;
  trelvo::bench::QuietOperator op;
  const auto paths =
      trelvo::InstallationPaths::FromSettingsFile(dir + "trelvo", dir + "trelvo.ini");
  // The settings file is written before the Workstation is built from it. Mail settings and the
  // address table then go into its settings.
  trelvo::WriteFileAtomically(paths.settings,
                              "[Server]\r\nName=oik\r\n[Import]\r\nFileCheck=0\r\nMailCheck=-1\r\n"
                              "MailDel=0\r\nPeriodCheck=0\r\n");
  auto ws = std::make_unique<trelvo::Workstation>(paths, clock, op);
  trelvo::WriteMailSettings(ws->settings(), {Server().Address(), DovecotServer::kLogin,
                                             DovecotServer::kPassword, "0:15:00"});
  // A table of one entry: object "A" with number 1 and six addresses. Only matching letter objects
  // are imported.
  trelvo::TitAddressTable(ws->settings().ini())
      .WriteTableAddr({trelvo::TableAddrEntry::Split("A;1;1:1:1;1:1:2;1:1:3;2:1:1;2:1:2;2:1:3;")});
  // Start-up, the gateway page and the gateway's Start all happen before the timed loop, so only
  // PollMail is measured.
  trelvo::StartUp(*ws);
  ws->active_page = trelvo::Page::kGateway;
  trelvo::testing::QueuedMainThread main_thread;
  trelvo::testing::ManualTimers timers;
  trelvo::GatewayStation station(*ws, main_thread, timers);
  station.gateway().Start();
  for (auto _ : state) station.mail_poll().PollMail();
  state.SetItemsProcessed(state.iterations() * kLetters);
  station.gateway().Stop();
  ws.reset();
}
// The run is fixed at three polls instead of the library choosing the count.
BENCHMARK(BM_PollEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// Both clients over the same 100 letters, round by round.
void PrintRatio() {
  using trelvo::bench::Interleaved;
  // Fifteen rounds, the two clients alternating, against the same server and letters.
  const auto timings = Interleaved(15, FetchWithPop3Client, FetchWithMinimalClient);
  trelvo::bench::PrintFigure("POP3 client vs minimal client, 100 letters", timings[0], timings[1],
                             trelvo::bench::Ratio::kTime, "<= 1.5x", kLetters, "letter");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The first call of Server() starts dovecot and loads the letters. If it is not running, nothing
  // is measured.
  if (!Server().running()) {
    std::fprintf(stderr, "dovecot did not start\n");
    return 1;
  }
  // The interleaved ratio is printed before the library's own benchmarks run.
  PrintRatio();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete &Server();
  return 0;
}
