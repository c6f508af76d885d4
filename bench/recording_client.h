#pragma once

// An OIK client that passes every call on to another and writes down the puts,
// so that a bare loop can repeat exactly the same puts as a reference.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "oik/oik_client.h"

namespace trelvo::bench {

// One put as the transfer made it.
struct Put {
  bool commit;  // a commit of the puts before it, and nothing else
  bool stored;
  TitAddress address;
  Utime time;
  float value;
  std::string text;
};

// Passes every call on and writes down the puts, so the bare loop can repeat them.
class RecordingClient : public OikClient {
 public:
  explicit RecordingClient(OikClient& inner) : inner_(inner) {}
  void cfsSetUser(std::string_view l, std::string_view p) override { inner_.cfsSetUser(l, p); }
  Utime uxtime() override { return inner_.uxtime(); }
  int32_t tmcConnect(std::string_view s, std::string_view t) override {
    return inner_.tmcConnect(s, t);
  }
  int16_t tmcSystemTime(int32_t id, std::string* t) override { return inner_.tmcSystemTime(id, t); }
  void tmcDisconnect(int32_t id) override { inner_.tmcDisconnect(id); }
  float tmcAnalog(int32_t id, const TitAddress& a, std::string_view t) override {
    return inner_.tmcAnalog(id, a, t);
  }
  int16_t tmcSetAnalog(int32_t id, const TitAddress& a, float v, std::string_view t) override {
    puts.push_back({false, true, a, 0, v, std::string(t)});
    return inner_.tmcSetAnalog(id, a, v, t);
  }
  int32_t tmcPerspPutAnalogs(int32_t id, Utime time, std::span<const TitAddress> a,
                             std::span<const float> v) override {
    puts.push_back({false, false, a[0], time, v[0], {}});
    return inner_.tmcPerspPutAnalogs(id, time, a, v);
  }
  int16_t tmcTakeRetroTit(int32_t id, const TitAddress& a, Utime s, uint16_t c, uint32_t st,
                          std::span<RetroRecord> r) override {
    return inner_.tmcTakeRetroTit(id, a, s, c, st, r);
  }
  uint32_t tmcGetLastError() override { return inner_.tmcGetLastError(); }
  Utime String2Utime(std::string_view t) override { return inner_.String2Utime(t); }
  std::string Utime2Str(Utime t) override { return inner_.Utime2Str(t); }
  bool CommitPuts(int32_t id) override {
    puts.push_back({true, false, {}, 0, 0, {}});
    return inner_.CommitPuts(id);
  }

  std::vector<Put> puts;

 private:
  OikClient& inner_;
};

// The number of puts, commits left out.
inline size_t PutCount(const std::vector<Put>& puts) {
  size_t count = 0;
  for (const Put& p : puts) count += p.commit ? 0 : 1;
  return count;
}

// The recorded puts and commits again, straight into a client, and a commit at the end.
inline void RepeatPuts(OikClient& oik, int32_t id, const std::vector<Put>& puts) {
  for (const Put& p : puts) {
    if (p.commit)
      oik.CommitPuts(id);
    else if (p.stored)
      oik.tmcSetAnalog(id, p.address, p.value, p.text);
    else
      oik.tmcPerspPutAnalogs(id, p.time, {&p.address, 1}, {&p.value, 1});
  }
  oik.CommitPuts(id);
}

}  // namespace trelvo::bench
