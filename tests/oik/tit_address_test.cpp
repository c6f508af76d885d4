#include "oik/tit_address.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace trelvo {
namespace {

TEST(ParseTitAddress, ReadsTheFirstThreeFields) {
  struct Case {
    const char* text;
    TitAddress expected;
  };
  const Case cases[] = {
      {"1:2:3", {1, 2, 3}},         {"12:3:45", {12, 3, 45}}, {"0:0:0", {0, 0, 0}},
      {"65535:1:2", {65535, 1, 2}}, {"1:2:3:99", {1, 2, 3}},  // a fourth field is not read
      {" 7: 8 :9", {7, 8, 9}},      // blanks around a number, as the integer conversion allows
      {"0x10:$1F:3", {16, 31, 3}},  // hexadecimal, as the integer conversion allows
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseTitAddress(c.text), c.expected) << c.text;
  }
}

TEST(ParseTitAddress, RefusesWhatIsNotAnAddress) {
  const char* cases[] = {"", "1:2", "1::3", ":2:3", "a:2:3", "1:2:3x", "1.2.3",
                         // a number beyond 16 bits would reach another TIT
                         "70000:1:1", "-1:2:3"};
  for (const char* text : cases) {
    EXPECT_THROW(ParseTitAddress(text), ConversionError) << text;
  }
  // The message names the field at fault.
  const std::pair<const char*, const char*> messages[] = {
      {"1:x:3", "\"x\" не является допустимым целым числом"},
      {"1:2", "\"\" не является допустимым целым числом"},
      {"1:70000:3", "\"70000\" вне диапазона номеров ТИТ 0…65535"},
  };
  for (const auto& [text, message] : messages) {
    try {
      ParseTitAddress(text);
      ADD_FAILURE() << text;
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

TEST(FormatTitAddress, WritesTheThreeNumbers) {
  EXPECT_EQ(FormatTitAddress({12, 3, 45}), "12:3:45");
  EXPECT_EQ(ParseTitAddress(FormatTitAddress({65535, 0, 7})), (TitAddress{65535, 0, 7}));
}

}  // namespace
}  // namespace trelvo
