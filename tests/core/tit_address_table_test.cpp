/*
 * Checks how an address-table line splits into nine fields and is joined back, and how
 * TitAddressTable reads and writes the [TableAddr] section of an IniFile. Reading goes by the
 * Count key, which is bounded when damaged and yields no value when it is absent or not a number.
 * The flag passed to ReadAll decides whether a missing Count gives one entry or none. Writing
 * replaces Count and keys 0..n-1 but keeps every other key, so older higher-numbered keys stay in
 * the file yet are no longer read.
 */
#include "core/schedule/tit_address_table.h"

#include <gtest/gtest.h>

#include "core/settings/ini_file.h"
#include "support/sandbox.h"

namespace trelvo {
namespace {

using testing::Sandbox;

TEST(TableAddrEntry, SplitsAtEverySeparator) {
  struct Case {
    const char* stored;
    std::array<const char*, 9> fields;
  };
  // Short lines are padded with empty fields, and fields past the ninth are dropped: "10" and "11"
  // are lost. An empty line gives nine empty fields.
  const Case cases[] = {
      {"A;12;1:2:3", {"A", "12", "1:2:3", "", "", "", "", "", ""}},
      {"A;;1:2:3", {"A", "", "1:2:3", "", "", "", "", "", ""}},
      {"", {"", "", "", "", "", "", "", "", ""}},
      {"1;2;3;4;5;6;7;8;9;10;11", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {";;;;;;;;", {"", "", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    const TableAddrEntry e = TableAddrEntry::Split(c.stored);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(e.fields[i], c.fields[i]) << c.stored << " field " << i;
  }
  TableAddrEntry named;
  named.fields[TableAddrEntry::kXmlName] = "Объект 3";
  // Join always writes all nine fields, so one set field is followed by eight separators.
  EXPECT_EQ(named.Join(), "Объект 3;;;;;;;;");
}

TEST(TitAddressTable, CountDecidesWhichEntriesExist) {
  Sandbox box;
  // Entries are read for indexes 0..Count-1 only: key "1" is missing and reads as an empty entry,
  // and key "2" lies outside the count yet can still be read directly by index.
  IniFile ini(box.WriteCp1251("t.ini", "[TableAddr]\nCount=2\n0=A;1\n2=C;3\n"));
  TitAddressTable table(ini);
  EXPECT_EQ(table.TableAddrCount(), 2);
  const auto all = table.ReadAll(true);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].XmlName(), "A");
  EXPECT_EQ(all[1].XmlName(), "");  // missing key "1": nine empty fields
  EXPECT_EQ(table.ReadTableAddrEntry(2).XmlName(), "C");
}

TEST(TitAddressTable, ADamagedCountIsBounded) {
  Sandbox box;
  IniFile ini(box.WriteCp1251("t.ini", "[TableAddr]\nCount=-3\n"));
  TitAddressTable table(ini);
  EXPECT_EQ(table.TableAddrCount(), 0);
  // The file is rewritten under the same IniFile, and the next call sees the new Count.
  // 30000000000 does not fit in 32 bits and comes out clamped to 100000.
  box.WriteCp1251("t.ini", "[TableAddr]\nCount=30000000000\n0=A\n");
  EXPECT_EQ(table.TableAddrCount(), 100000);
  box.WriteCp1251("t.ini", "[TableAddr]\nCount=abc\n0=A\n");
  EXPECT_FALSE(table.TableAddrCount().has_value());
}

TEST(TitAddressTable, WithoutCountTheEditorSeesOneEntryAndTheMailImportNone) {
  Sandbox box;
  IniFile ini(box.WriteCp1251("t.ini", "[TableAddr]\n0=A;1\n"));
  TitAddressTable table(ini);
  EXPECT_FALSE(table.TableAddrCount().has_value());
  EXPECT_EQ(table.ReadAll(true).size(), 1u);
  EXPECT_EQ(table.ReadAll(false).size(), 0u);
}

TEST(TitAddressTable, WritingAShorterTableLeavesStaleKeys) {
  Sandbox box;
  IniFile ini(box.WriteCp1251("t.ini", "[TableAddr]\nCount=3\n0=A\n1=B\n2=C\n[Other]\nx=1\n"));
  TitAddressTable table(ini);
  auto entries = table.ReadAll(true);
  entries.erase(entries.begin() + 1);
  // The two remaining entries go to keys 0 and 1 in joined form with CRLF line endings. Key 2
  // keeps its old text, and the [Other] section is untouched.
  table.WriteTableAddr(entries);
  EXPECT_EQ(box.ReadCp1251("t.ini"),
            "[TableAddr]\r\nCount=2\r\n0=A;;;;;;;;\r\n1=C;;;;;;;;\r\n2=C\r\n[Other]\r\nx=1\r\n");
  // Reading honours the new Count, so the stale key 2 is not returned.
  EXPECT_EQ(table.ReadAll(true).size(), 2u);

  Sandbox empty;
  IniFile fresh(empty.Path("t.ini"));
  TitAddressTable new_table(fresh);
  // With no file, ReadAll(true) gives one empty entry, and writing it back creates the section
  // with Count=1.
  new_table.WriteTableAddr(new_table.ReadAll(true));
  EXPECT_EQ(empty.ReadCp1251("t.ini"), "[TableAddr]\r\nCount=1\r\n0=;;;;;;;;\r\n");
}

}  // namespace
}  // namespace trelvo
