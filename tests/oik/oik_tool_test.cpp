/*
 * Tests RunOikTool, a command-line tool with set, seed, dump, hourly and --help commands, using
 * its exit codes and text output. A run exits with 0 on success, 2 on a wrong command or argument,
 * and 1 when a reading command finds no store. The store file takes its name from the ini path, so
 * station.ini gives station.oik.sqlite. Without --ini it takes its name from the program path, so
 * trelvo-oik gives trelvo.oik.sqlite. Values are printed with a decimal comma and a word that says
 * whether the value is stored or a forecast.
 */
#include "oik/oik_tool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/sandbox.h"

namespace trelvo {
namespace {

class OikToolTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args) {
    // Both streams are emptied on each run, so every check sees only the output of this call.
    out_.str("");
    err_.str("");
    args.insert(args.begin(), {"--ini", ini_});
    return RunOikTool(box_.Path("trelvo-oik"), args, out_, err_);
  }

  testing::Sandbox box_;
  // The ini file is never written by these tests; only its path matters, because the store's file
  // name comes from it.
  std::string ini_ = box_.Path("station.ini");
  std::ostringstream out_, err_;
};

TEST_F(OikToolTest, SeedsAValueAndShowsItByMinuteAndByHour) {
  ASSERT_EQ(Run({"set", "1:2:3", "15.03.2007 10:00", "12,5"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "1:2:3 15.03.2007 10:00\t12,5\tхранимое\n");
  // A decimal point is also accepted as input, and the value is printed back with a comma.
  ASSERT_EQ(Run({"set", "1:2:3", "15.03.2007 23:59", "-0.25"}), 0) << err_.str();
  ASSERT_EQ(Run({"set", "1:2:3", "16.03.2007 0:00", "1"}), 0) << err_.str();  // the next day
  EXPECT_TRUE(box_.ReadFile("station.oik.sqlite").size() > 0);                // beside the ini file

  // dump lists only the minutes of the given date that hold values, so the 16.03 0:00 value is
  // left out.
  ASSERT_EQ(Run({"dump", "1:2:3", "15.03.2007"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "15.03.2007 10:00\t12,5\tхранимое\n15.03.2007 23:59\t-0,25\tхранимое\n");

  // hourly prints one line for each hour from 0:00 to 23:00, and hours without a value read "нет
  // значения".
  ASSERT_EQ(Run({"hourly", "1:2:3", "15.03.2007"}), 0) << err_.str();
  std::istringstream lines(out_.str());
  std::vector<std::string> hours;
  for (std::string line; std::getline(lines, line);) hours.push_back(line);
  ASSERT_EQ(hours.size(), 24u);
  EXPECT_EQ(hours[0], "15.03.2007 0:00\tнет значения");
  EXPECT_EQ(hours[10], "15.03.2007 10:00\t12,5");
  EXPECT_EQ(hours[23], "15.03.2007 23:00\tнет значения");
}

TEST_F(OikToolTest, SeedsHourlyValuesWithTheMinutesBetween) {
  // 0:00 10, 1:00 none, 2:00 20, 3:00 40: minutes only between two hours with values.
  ASSERT_EQ(Run({"seed", "1:2:3", "01.01.2030", "10", "-", "20", "40,5"}), 0) << err_.str();
  // The count is 62: the points at 0:00, 2:00 and 3:00 make 3, and the 59 minutes between 2:00 and
  // 3:00 make the rest. The hour without a value ("-") leaves the 0:00–2:00 gap unfilled.
  EXPECT_EQ(out_.str(), "1:2:3: записано минут: 62\n");
  ASSERT_EQ(Run({"hourly", "1:2:3", "01.01.2030"}), 0) << err_.str();
  const std::string first_hours =
      "01.01.2030 0:00\t10\n01.01.2030 1:00\tнет значения\n01.01.2030 2:00\t20\n"
      "01.01.2030 3:00\t40,5\n";
  EXPECT_EQ(out_.str().substr(0, first_hours.size()), first_hours);
  ASSERT_EQ(Run({"dump", "1:2:3", "01.01.2030"}), 0) << err_.str();
  // 2:30 lies halfway from 20 to 40,5, so it holds 20 + 20,5 × 30/60 = 30,25 and is listed as a
  // forecast.
  EXPECT_NE(out_.str().find("01.01.2030 2:30\t30,25\tпрогноз\n"), std::string::npos) << out_.str();
  // A seed without any hourly values, and one with the non-numeric "x", both exit with 2.
  EXPECT_EQ(Run({"seed", "1:2:3", "01.01.2030"}), 2);
  EXPECT_EQ(Run({"seed", "1:2:3", "01.01.2030", "1", "x"}), 2);
}

TEST_F(OikToolTest, ExplainsWhatIsWrongWithTheCommand) {
  ASSERT_EQ(Run({"set", "1:2:3", "15.03.2007 10:00", "1"}), 0);
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  // Each case gives the expected exit code and a piece of the error text. The date-only case
  // succeeds and expects the empty text, which find always matches.
  const Case cases[] = {
      {{"dump", "1:x:3", "15.03.2007"}, 2, "Неверный адрес ТИТ \"1:x:3\": \"x\" не является"},
      {{"dump", "1:2", "15.03.2007"}, 2, "Неверный адрес ТИТ \"1:2\""},
      {{"dump", "1:2:3", "32.03.2007"}, 2, "\"32.03.2007\" не является допустимой датой"},
      {{"hourly", "1:2:3", "завтра"}, 2, "\"завтра\" не является допустимой датой"},
      {{"set", "1:2:3", "15.03.2007", "1"}, 0, ""},  // the date alone is midnight
      {{"set", "1:2:3", "15.03.2007 25:00", "1"}, 2, "не является допустимой датой и временем"},
      {{"set", "1:2:3", "15.03.2007 10:00", "много"},
       2,
       "\"много\" не является допустимым значением"},
      {{"set", "1:2:3", "01.01.1960 10:00", "1"}, 2, "вне диапазона времени ОИК"},
      {{"dump", "1:2:3"}, 2, "Команде dump нужно аргументов: 2"},
      {{"erase", "1:2:3"}, 2, "Неизвестная команда: erase"},
      {{}, 2, "Не указана команда"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.exit_code) << c.message;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
  }
}

TEST_F(OikToolTest, ReadsNothingFromAStoreThatIsNotThere) {
  for (const char* command : {"dump", "hourly"}) {
    // A reading command on a missing store exits with 1 and names the full path it looked for.
    EXPECT_EQ(Run({command, "1:2:3", "15.03.2007"}), 1);
    EXPECT_NE(err_.str().find("Хранилище ОИК не найдено: " + box_.Path("station.oik.sqlite")),
              std::string::npos)
        << err_.str();
  }
  // Reading commands do not create the store they could not find.
  EXPECT_FALSE(std::ifstream(box_.Path("station.oik.sqlite")).good());  // and makes none
}

TEST(OikTool, WithoutAnIniUsesTheStoreOfTheProgramBesideIt) {
  testing::Sandbox box;
  std::ostringstream out, err;
  ASSERT_EQ(RunOikTool(box.Path("trelvo-oik"), {"set", "1:2:3", "15.03.2007 10:00", "1"}, out, err),
            0)
      << err.str();
  // Without --ini the store is placed beside the program path under the program's own name.
  EXPECT_TRUE(std::ifstream(box.Path("trelvo.oik.sqlite")).good());
  EXPECT_EQ(RunOikTool(box.Path("trelvo-oik"), {"--help"}, out, err), 0);
  // --help exits with 0 and prints the usage on the output stream.
  EXPECT_NE(out.str().find("dump АДРЕС ДАТА"), std::string::npos);
}

}  // namespace
}  // namespace trelvo
