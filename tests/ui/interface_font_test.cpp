/*
 * Chooses the interface font family: Tahoma when it is installed, otherwise DejaVu Sans matched
 * without regard to case and returned in its own spelling, otherwise the given fallback, at 8
 * points.
 */
#include "ui/interface_font.h"

#include <gtest/gtest.h>

namespace trelvo::ui {
namespace {

TEST(InterfaceFontTest, TahomaWhereInstalledElseTheSystemSans) {
  EXPECT_EQ(InterfaceFontFamily({"DejaVu Sans", "Tahoma"}, "Noto Sans"), "Tahoma");
  EXPECT_EQ(InterfaceFontFamily({"DejaVu Serif", "dejavu sans"}, "Noto Sans"), "DejaVu Sans");
  EXPECT_EQ(InterfaceFontFamily({"Liberation Serif"}, "Noto Sans"), "Noto Sans");
  EXPECT_EQ(InterfaceFont().pointSize(), 8);
}

}  // namespace
}  // namespace trelvo::ui
